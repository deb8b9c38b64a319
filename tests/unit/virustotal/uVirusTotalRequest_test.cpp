// Request forms the service client sends and the decoding of the service's answers.
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "plugin/service/uGUID.h"
#include "plugin/check/uMemoryStream.h"
#include "plugin/service/uVirusTotalRequest.h"

TEST(VirusTotalRequest, ValueEncoding) {
  // Letters, digits, -_.~ and !$'()*, pass through unchanged; every other byte becomes % with two
  // upper-case hex digits, and é turns into its two UTF-8 bytes.
  const struct {
    std::wstring Value;
    std::string Encoded;
  } cases[] = {
      {L"0123456789abcdef", "0123456789abcdef"},
      {L"AZaz09-_.~!$'()*,", "AZaz09-_.~!$'()*,"},
      {L"a+b/c=d e", "a%2Bb%2Fc%3Dd%20e"},
      {L"\"#%&:;<>?@[\\]^`{|}", "%22%23%25%26%3A%3B%3C%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
      {std::wstring(L"\x01\n\x7f", 3), "%01%0A%7F"},
      {L"\u00e9", "%C3%A9"}, // the system's 8-bit text, UTF-8 here
      {L"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirusTotalEncodeValue(VirusTotalAnsiText(c.Value)), c.Encoded);
  // An embedded NUL is encoded too, so the value's length counts and not a terminating zero.
  EXPECT_EQ(VirusTotalEncodeValue(std::string("\0", 1)), "%00");
}

TEST(VirusTotalRequest, ReportUrlAndRescanBody) {
  EXPECT_EQ(VirusTotalReportUrl("https://h:1", L"k+y", L"a/b"),
            "https://h:1/vtapi/v2/file/report?apikey=k%2By&resource=a%2Fb");
  // The body starts with "&", and empty values still give both names.
  EXPECT_EQ(VirusTotalRescanBody(L"key 1", L"ff00="), "&apikey=key%201&resource=ff00%3D");
  EXPECT_EQ(VirusTotalRescanBody(L"", L""), "&apikey=&resource=");
}

// The body exactly as a transport sends it: the pieces in order.
std::string Sent(const THttpBody& Body) {
  // The buffer is sized to the announced size, so any missing byte shows up as a shorter result.
  std::string Text(static_cast<size_t>(Body.Size()), '\0');
  THttpBodyReader Reader(Body);
  size_t Done = 0;
  while (Done < Text.size()) {
    // The loop alternates the two ways a transport takes bytes: a view of bytes the body holds,
    // and, when there is none, a read of up to 5 bytes into the buffer. The small sizes make
    // pieces cross the frame and the stream.
    const std::string_view Held = Reader.NextHeld(7);
    const size_t Got = Held.empty() ? Reader.Read(Text.data() + Done, 5) : Held.size();
    if (!Held.empty())
      Text.replace(Done, Held.size(), Held);
    // A read of 0 before the announced size stops the loop, and the shorter text then fails the
    // comparison.
    if (Got == 0)
      break;
    Done += Got;
  }
  std::string Extra(1, '\0');
  // One more read must give nothing, so the body never sends more than it announced.
  EXPECT_EQ(Reader.Read(Extra.data(), 1), 0u) << "the body ends at its announced size";
  return Text.substr(0, Done);
}

// A stream that holds nothing in memory: its bytes are read while they are sent.
class TReadOnlyStream final : public IByteStream {
public:
  explicit TReadOnlyStream(std::string AText, uint64_t ASize = UINT64_MAX)
      : Text(std::move(AText)), FSize(ASize == UINT64_MAX ? Text.size() : ASize) {}
  uint64_t Size() const override { return FSize; }
  uint64_t Position() const override { return FPosition; }
  void Seek(uint64_t To) override { FPosition = To; }
  // The position is clamped to the text, so a read at or past the end gives 0. For example, text
  // of 10 at position 6 with a count of 5 gives 4.
  size_t Read(void* Target, size_t Count) override {
    const size_t Got =
        std::min<size_t>(Count, Text.size() - std::min<size_t>(FPosition, Text.size()));
    std::copy_n(Text.data() + FPosition, Got, static_cast<char*>(Target));
    FPosition += Got;
    return Got;
  }

private:
  std::string Text;
  uint64_t FSize;
  size_t FPosition = 0;
};

TEST(VirusTotalRequest, MultipartBodyLayout) {
  const std::string b = "--------0123";
  // A CRLF comes before the first boundary; the file part is named "dummy" and typed octet-stream;
  // the closing boundary ends with "--" and a CRLF.
  const auto expected = [&b](const std::string& Key, const std::string& Data) {
    return "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"apikey\"\r\n\r\n" + Key +
           "\r\n--" + b +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dummy\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           Data + "\r\n--" + b + "--\r\n";
  };
  const auto body = [&b](const std::wstring& Key, IByteStream& Stream) {
    const TVirusTotalMultipart Frame = VirusTotalMultipart(b, Key);
    const THttpBody Body = VirusTotalMultipartBody(Frame, Stream);
    // The announced size counts only what is left of the stream after its position.
    EXPECT_EQ(Body.Size(),
              Frame.Head.size() + (Stream.Size() - Stream.Position()) + Frame.Tail.size());
    return Sent(Body);
  };
  // The bytes hold a NUL, a CRLF, something like a boundary line and 0xFF, and they must pass
  // unchanged.
  const std::string binary("\0\r\n--x\xff", 7);
  TMemoryStream data;
  data.Append(binary);
  EXPECT_EQ(body(L"key", data), expected("key", binary));
  TReadOnlyStream read(binary);
  // The same layout must come from a stream whose bytes are read only as they are sent.
  EXPECT_EQ(body(L"key", read), expected("key", binary));

  TMemoryStream empty;
  EXPECT_EQ(body(L"", empty), expected("", ""));

  // From the current position on; the stream can be rewound for another attempt.
  TMemoryStream middle;
  middle.Append("0123456789");
  middle.Seek(6);
  EXPECT_EQ(body(L"k", middle), expected("k", "6789"));
  middle.Seek(0);
  EXPECT_EQ(body(L"k", middle), expected("k", "0123456789"));
  TReadOnlyStream readMiddle("0123456789");
  readMiddle.Seek(6);
  EXPECT_EQ(body(L"k", readMiddle), expected("k", "6789"));
  // The previous call read readMiddle to its end, so sending moved its position and this body
  // carries no data.
  EXPECT_EQ(body(L"k", readMiddle), expected("k", "")) << "a stream read to its end sends nothing";
}

TEST(VirusTotalRequest, MultipartBodyOfAStreamThatEndsEarlyIsRefused) {
  // The length went out in the request's head: a short body must fail, not arrive cut.
  TReadOnlyStream shrunk(std::string(100, 'x'), 200);
  const TVirusTotalMultipart Frame = VirusTotalMultipart("--------", L"k");
  const THttpBody Body = VirusTotalMultipartBody(Frame, shrunk);
  // Sending must throw an Exception rather than return fewer bytes than the head announced.
  EXPECT_THROW(Sent(Body), Exception);
}

TEST(VirusTotalRequest, GuidTextIsFreshLowercaseUuid) {
  const std::wstring a = NewGuidText(), b = NewGuidText();
  ASSERT_EQ(a.size(), 36u);
  EXPECT_NE(a, b);
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(a[i], L'-');
    else
      EXPECT_TRUE(std::wstring_view(L"0123456789abcdef").find(a[i]) != std::wstring_view::npos)
          << i;
  }
  // Position 14 is the UUID version digit, 4 for a random UUID.
  EXPECT_EQ(a[14], L'4');
}

TEST(VirusTotalRequest, BodyDecodingAndStrictJson) {
  // Builds UTF-16 little-endian bytes behind an FF FE byte order mark.
  const auto utf16 = [](const std::u16string& Text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : Text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
  };
  EXPECT_EQ(VirusTotalParseBody(R"({"response_code": 1, "n": "\u00e9"})")->at("response_code"), 1);
  EXPECT_EQ(VirusTotalParseBody("{\"n\": \"\xC3\xA9\"}")->at("n"), "\xC3\xA9");
  // A surrogate pair in UTF-16 becomes the four-byte UTF-8 form.
  EXPECT_EQ(VirusTotalParseBody(utf16(u"{\"n\": \"\u00e9\U0001F600\"}"))->at("n"),
            "\xC3\xA9\xF0\x9F\x98\x80");
  // Whitespace around the value is allowed, and the top level may be an array.
  EXPECT_EQ(VirusTotalParseBody(" [1] ")->size(), 1u);
  EXPECT_EQ(VirusTotalParseBody("\xEF\xBB\xBF{\"a\": 2}")->at("a"), 2); // UTF-8 with a BOM

  enum TOutcome { IncorrectResponse, InvalidCharacter };
  const struct {
    std::string Body;
    TOutcome Outcome;
  } failures[] = {
      {"", IncorrectResponse},
      {"<html><body>Hello</body></html>", IncorrectResponse},
      {"{\"a\": 1", IncorrectResponse},
      {"{\"a\": 1} trailing", IncorrectResponse},
      {"{\"a\": 1 /* comment */}", IncorrectResponse},
      {"{'a': 1}", IncorrectResponse},
      {"{\"a\": 1e999}", IncorrectResponse},
      {std::string(600, '[') + std::string(600, ']'), IncorrectResponse},
      {"\xFF\xFE", IncorrectResponse},
      {"{\"a\": \"\xFF\"}", InvalidCharacter},
      {"{\"a\": \"\xC0\xAF\"}", InvalidCharacter},         // overlong
      {"{\"a\": \"\xED\xA0\x80\"}", InvalidCharacter},     // surrogate
      {"{\"a\": \"\xF4\x90\x80\x80\"}", InvalidCharacter}, // above U+10FFFF
      {"\x80{}", InvalidCharacter},
      {"{} \xC3", InvalidCharacter},
      {utf16(u"{}") + "x", InvalidCharacter},            // odd length
      {utf16(u"{\"a\": \"\xD800\"}"), InvalidCharacter}, // unpaired surrogate
  };
  // EVirusTotalError is caught first because it is an Exception too; in the other order the
  // Exception handler would take both outcomes.
  for (const auto& f : failures) {
    try {
      VirusTotalParseBody(f.Body);
      ADD_FAILURE() << "no exception for " << testing::PrintToString(f.Body);
    } catch (const EVirusTotalError& e) {
      EXPECT_EQ(f.Outcome, IncorrectResponse) << testing::PrintToString(f.Body);
      EXPECT_EQ(e.Message(), L"Incorrect response");
    } catch (const Exception& e) {
      EXPECT_EQ(f.Outcome, InvalidCharacter) << testing::PrintToString(f.Body);
      // The class must be Exception itself, not a subclass.
      EXPECT_EQ(e.ClassName(), L"Exception");
      EXPECT_EQ(e.Message(), L"Invalid character encountered");
    }
  }
}
