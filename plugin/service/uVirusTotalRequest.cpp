// Request forms of the service client (value encoding, rescan body, multipart upload body) and
// the decoding of the service's answers into JSON documents.
#include "plugin/service/uVirusTotalRequest.h"

#include <array>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/JsonDepth.h"
#include "platform/Text.h"
#include "plugin/service/uRequestValues.h"

namespace {

constexpr std::string_view Crlf = "\r\n";

// Deeper documents are no answer of the service; refusing them keeps the recursive JSON writer
// (used to read non-text members as text) far from the end of the stack.
constexpr int MaxJsonDepth = 512;

// Accepts only well-formed UTF-8: no C0, C1 or F5..FF lead bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF, and no cut-off sequences. For example, E0 80 80 fails
// because E0 needs a second byte of at least A0.
bool IsWellFormedUtf8(std::string_view Text) {
  const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* const end = p + Text.size();
  while (p < end) {
    const unsigned char b0 = *p;
    if (b0 < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      if (b0 == 0xE0)
        lo = 0xA0; // no overlong forms
      if (b0 == 0xED)
        hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      if (b0 == 0xF0)
        lo = 0x90;
      if (b0 == 0xF4)
        hi = 0x8F; // nothing above U+10FFFF
    } else {
      return false;
    }
    // The lead byte needs extra bytes after it: a lone C3 as the last byte gives end - p == 1 <= 1
    // and fails. Only the second byte has the narrowed range; later bytes need just the 10xxxxxx
    // pattern.
    if (end - p <= extra || p[1] < lo || p[1] > hi)
      return false;
    for (int k = 2; k <= extra; ++k)
      if ((p[k] & 0xC0) != 0x80)
        return false;
    p += extra + 1;
  }
  return true;
}

// Takes any code point up to U+10FFFF and does no range check of its own; its only caller passes
// scalar values with surrogates already removed.
void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out.push_back(static_cast<char>(C));
  } else if (C < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (C >> 6)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else if (C < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (C >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (C >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  }
}

// UTF-16LE to UTF-8; false for an odd byte count or an unpaired surrogate.
bool Utf16LeToUtf8(std::string_view Bytes, std::string& Out) {
  if (Bytes.size() % 2 != 0)
    return false;
  // Assumes about 1.5 output bytes per UTF-16 unit; longer text just grows the string.
  Out.reserve(Bytes.size() / 2 * 3 / 2);
  // Little-endian: the first byte of each pair is the low half.
  const auto unit = [&Bytes](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(Bytes[i]) |
                                 static_cast<unsigned char>(Bytes[i + 1]) << 8);
  };
  for (size_t i = 0; i < Bytes.size(); i += 2) {
    char32_t c = unit(i);
    // A low surrogate here has no high one before it.
    if (c >= 0xDC00 && c <= 0xDFFF)
      return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate in the last unit has no partner.
      if (i + 2 >= Bytes.size())
        return false;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF)
        return false;
      // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(Out, c);
  }
  return true;
}

// The answer's first bytes travel with the error: enough to tell an HTML page or a proxy's text.
[[noreturn]] void RaiseIncorrectResponse(std::string_view Body) {
  // substr clamps, so a body shorter than 48 bytes travels whole, and an empty one gives an empty
  // Start. These are raw bytes and may end inside a multibyte character.
  throw EVirusTotalNotAReportError(std::string(Body.substr(0, 48)));
}

} // namespace

// On Windows, converts to the system's ANSI code page; a failed conversion (size 0) gives an empty
// string. Elsewhere, converts to UTF-8.
std::string VirusTotalAnsiText(const std::wstring& Text) {
#ifdef _WIN32
  if (Text.empty())
    return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
#else
  return WideToUtf8(Text);
#endif
}

// Percent-encodes every byte outside letters, digits and the listed marks, with uppercase hex: a
// space becomes "%20", '+' becomes "%2B" and '/' becomes "%2F". The table is built at compile
// time.
std::string VirusTotalEncodeValue(std::string_view Value) {
  static constexpr auto Unreserved = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
      table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
      table[c] = true;
    for (int c = '0'; c <= '9'; ++c)
      table[c] = true;
    for (const char c : std::string_view("!$'()*,-._~"))
      table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Value.size());
  for (const char ch : Value) {
    const auto b = static_cast<unsigned char>(ch);
    if (Unreserved[b]) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(Hex[b >> 4]);
      out.push_back(Hex[b & 0x0F]);
    }
  }
  return out;
}

// Both values are converted to ANSI text first and then encoded, so no key or resource can add
// query parameters.
std::string VirusTotalReportUrl(const std::string& BaseUrl, const std::wstring& ApiKey,
                                const std::wstring& Resource) {
  return BaseUrl +
         "/vtapi/v2/file/report?apikey=" + VirusTotalEncodeValue(VirusTotalAnsiText(ApiKey)) +
         "&resource=" + VirusTotalEncodeValue(VirusTotalAnsiText(Resource));
}

// The form text as it goes out: each pair starts with '&', the first one included.
std::string VirusTotalRescanBody(const std::wstring& ApiKey, const std::wstring& Resource) {
  return "&apikey=" + VirusTotalEncodeValue(VirusTotalAnsiText(ApiKey)) +
         "&resource=" + VirusTotalEncodeValue(VirusTotalAnsiText(Resource));
}

// The key is checked before the frame is built. Head holds everything before the file's bytes,
// including the key's text, so VirusTotalUploadBodySize can take a frame built with an empty key
// and add the key's length.
TVirusTotalMultipart VirusTotalMultipart(const std::string& Boundary, const std::wstring& ApiKey) {
  VirusTotalCheckKeyFormValue(ApiKey);
  TVirusTotalMultipart frame;
  std::string& head = frame.Head;
  head.append(Crlf).append("--").append(Boundary).append(Crlf);
  head.append("Content-Disposition: form-data; name=\"apikey\"").append(Crlf);
  head.append(Crlf);
  head.append(VirusTotalAnsiText(ApiKey)).append(Crlf);
  head.append("--").append(Boundary).append(Crlf);
  head.append("Content-Disposition: form-data; name=\"file\"; filename=\"dummy\"").append(Crlf);
  head.append("Content-Type: application/octet-stream").append(Crlf);
  head.append(Crlf);
  // A CRLF ends the file's bytes, then comes the closing delimiter "--boundary--".
  frame.Tail.append(Crlf).append("--").append(Boundary).append("--").append(Crlf);
  return frame;
}

THttpBody VirusTotalMultipartBody(const TVirusTotalMultipart& Frame, IByteStream& Stream) {
  THttpBody body;
  body.Append(Frame.Head);
  std::string_view held;
  // A stream that holds its bytes in memory gives them as one view. Otherwise a reader is appended
  // for the bytes from the current position to the end, or for none when the position is past the
  // end.
  if (Stream.HeldBytes(held)) {
    body.Append(held);
  } else {
    const std::uint64_t size = Stream.Size(), position = Stream.Position();
    body.Append(size > position ? size - position : 0,
                [&Stream](char* Target, std::size_t Count) { return Stream.Read(Target, Count); });
  }
  body.Append(Frame.Tail);
  return body;
}

namespace {

// The body's text as the parser takes it (UTF-8, converted from UTF-16LE after FF FE, nesting
// checked), Parse's document of it, and the service's errors for what is not such a text.
template <class TParse> TVirusTotalJson ParseCheckedBody(std::string_view Body, TParse Parse) {
  // An empty body is not a report: it raises EVirusTotalNotAReportError with an empty Start.
  if (Body.empty())
    RaiseIncorrectResponse(Body);
  std::string converted;
  std::string_view text = Body;
  // A leading FF FE marks UTF-16LE: those two bytes are dropped and the rest converted. Any other
  // body must already be well-formed UTF-8.
  if (Body.size() >= 2 && static_cast<unsigned char>(Body[0]) == 0xFF &&
      static_cast<unsigned char>(Body[1]) == 0xFE) {
    if (!Utf16LeToUtf8(Body.substr(2), converted))
      throw Exception(L"Invalid character encountered");
    text = converted;
  } else if (!IsWellFormedUtf8(Body)) {
    throw Exception(L"Invalid character encountered");
  }
  // Depth is checked on the converted text, but the error shows the raw body's first bytes.
  if (JsonNestsDeeperThan(text, MaxJsonDepth))
    RaiseIncorrectResponse(Body);
  try {
    return std::make_shared<const nlohmann::json>(Parse(text));
  } catch (const nlohmann::json::exception&) {
    RaiseIncorrectResponse(Body);
  }
}

} // namespace

// Reads the whole answer as one document, with comments in it refused as a parse error.
TVirusTotalJson VirusTotalParseBody(std::string_view Body) {
  return ParseCheckedBody(Body, [](std::string_view Text) {
    return nlohmann::json::parse(Text, nullptr, /*allow_exceptions=*/true,
                                 /*ignore_comments=*/false);
  });
}

// Same checks and errors as above, with ItemsPath and Sink passed on to ParseJsonWithItems
// together with the text.
TVirusTotalJson VirusTotalParseBody(std::string_view Body,
                                    const std::vector<std::string>& ItemsPath,
                                    IJsonItemSink& Sink) {
  return ParseCheckedBody(
      Body, [&](std::string_view Text) { return ParseJsonWithItems(Text, ItemsPath, Sink); });
}
