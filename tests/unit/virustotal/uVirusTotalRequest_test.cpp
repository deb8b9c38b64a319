// Request forms the service client sends and the decoding of the service's answers.
#include <sstream>

#include <gtest/gtest.h>

#include "plugin/uGUID.h"
#include "plugin/uVirusTotalRequest.h"

TEST(VirusTotalRequest, ValueEncoding) {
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
  EXPECT_EQ(VirusTotalEncodeValue(std::string("\0", 1)), "%00");
}

TEST(VirusTotalRequest, ReportUrlAndRescanBody) {
  EXPECT_EQ(VirusTotalReportUrl("https://h:1", L"k+y", L"a/b"),
            "https://h:1/vtapi/v2/file/report?apikey=k%2By&resource=a%2Fb");
  EXPECT_EQ(VirusTotalRescanBody(L"key 1", L"ff00="), "&apikey=key%201&resource=ff00%3D");
  EXPECT_EQ(VirusTotalRescanBody(L"", L""), "&apikey=&resource=");
}

TEST(VirusTotalRequest, MultipartBodyLayout) {
  const std::string b = "--------0123";
  const auto expected = [&b](const std::string& Key, const std::string& Data) {
    return "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"apikey\"\r\n\r\n" + Key +
           "\r\n--" + b +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dummy\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           Data + "\r\n--" + b + "--\r\n";
  };
  const std::string binary("\0\r\n--x\xff", 7);
  std::istringstream data(binary);
  EXPECT_EQ(VirusTotalMultipartBody(b, L"key", data), expected("key", binary));

  std::istringstream empty;
  EXPECT_EQ(VirusTotalMultipartBody(b, L"", empty), expected("", ""));

  // From the current position on; the stream can be rewound for another attempt.
  std::istringstream middle("0123456789");
  middle.seekg(6);
  EXPECT_EQ(VirusTotalMultipartBody(b, L"k", middle), expected("k", "6789"));
  middle.seekg(0);
  EXPECT_EQ(VirusTotalMultipartBody(b, L"k", middle), expected("k", "0123456789"));
  EXPECT_EQ(VirusTotalMultipartBody(b, L"k", middle), expected("k", ""));
}

TEST(VirusTotalRequest, MultipartBodyOfAnUnseekableStream) {
  // A stream that cannot tell its size is read to its end in blocks.
  class TForwardOnly : public std::stringbuf {
  public:
    using std::stringbuf::stringbuf;

  protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
      return pos_type(off_type(-1));
    }
  };
  const std::string data(200000, 'x');
  TForwardOnly buffer(data);
  std::istream stream(&buffer);
  const std::string body = VirusTotalMultipartBody("--------", L"k", stream);
  EXPECT_NE(body.find("\r\n\r\n" + data + "\r\n------------\r\n"), std::string::npos);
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
  EXPECT_EQ(a[14], L'4');
}

TEST(VirusTotalRequest, BodyDecodingAndStrictJson) {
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
  EXPECT_EQ(VirusTotalParseBody(utf16(u"{\"n\": \"\u00e9\U0001F600\"}"))->at("n"),
            "\xC3\xA9\xF0\x9F\x98\x80");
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
  for (const auto& f : failures) {
    try {
      VirusTotalParseBody(f.Body);
      ADD_FAILURE() << "no exception for " << testing::PrintToString(f.Body);
    } catch (const EVirusTotalError& e) {
      EXPECT_EQ(f.Outcome, IncorrectResponse) << testing::PrintToString(f.Body);
      EXPECT_EQ(e.Message(), L"Incorrect response");
    } catch (const Exception& e) {
      EXPECT_EQ(f.Outcome, InvalidCharacter) << testing::PrintToString(f.Body);
      EXPECT_EQ(e.ClassName(), L"Exception");
      EXPECT_EQ(e.Message(), L"Invalid character encountered");
    }
  }
}
