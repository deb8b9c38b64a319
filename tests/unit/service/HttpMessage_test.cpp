// The stand-in service's request reading and form decoding.
#include <gtest/gtest.h>

#include "standin/service/HttpMessage.h"
#include "tests/support/ClientMultipart.h"

using namespace vtservice;
using namespace std::string_literals;
using vt::test::ClientMultipart;

TEST(RequestReader, AssemblesARequestArrivingInPieces) {
  const std::string body = "&apikey=k&resource=abc";
  const std::string request = "POST /vtapi/v2/file/rescan?x=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "content-length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  // Whole, a byte at a time, and with the next request's bytes trailing after it.
  for (std::size_t step : {request.size(), std::size_t{1}, std::size_t{7}}) {
    // The request goes in whole, one byte at a time, and seven bytes at a time, so the head and
    // the body are split at different places in each pass.
    RequestReader reader;
    for (std::size_t pos = 0; pos < request.size(); pos += step)
      reader.Feed(std::string_view(request).substr(pos, step));
    // Bytes of a following request arrive after this one is complete; Raw and Body must still hold
    // only the first request, so nothing past Content-Length is taken in.
    reader.Feed("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(reader.GetState(), RequestReader::State::Complete) << step;
    EXPECT_EQ(reader.Raw(), request);
    const HttpRequest& r = reader.Request();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/vtapi/v2/file/rescan");
    EXPECT_EQ(r.Query, "x=1");
    EXPECT_EQ(r.Version, "HTTP/1.0");
    // The header was sent as "content-length", so this lookup shows that header names are matched
    // without regard to case.
    EXPECT_EQ(r.Header("Content-Length").value_or(""), std::to_string(body.size()));
    EXPECT_EQ(r.Body, body);
  }
}

TEST(RequestReader, RefusesMalformedAndOversizedRequests) {
  struct Case {
    std::string Text;
    RequestReader::State Expected;
  };
  const Case cases[] = {
      {"GARBAGE\r\n\r\n", RequestReader::State::Bad},
      {"GET /x HTTP/1.1\r\nNoColon\r\n\r\n", RequestReader::State::Bad},
      {"POST /x HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", RequestReader::State::Bad},
      {"POST /x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
       RequestReader::State::Bad},
      {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", RequestReader::State::Bad},
      {"POST /x HTTP/1.1\r\nContent-Length: 101\r\n\r\n", RequestReader::State::TooLarge},
      {"GET /x HTTP/1.1\r\nX: " + std::string(300, 'a'), RequestReader::State::TooLarge},
      {"POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", RequestReader::State::NeedMore},
  };
  for (const Case& c : cases) {
    // These cases show the first limit bounding the declared body (101 is refused against 100) and
    // the second bounding the head (300 bytes with no end yet is refused against 200); Feed
    // returns the reader's state, and a body short of its length (3 of 5) asks for more.
    RequestReader reader(100, 200);
    EXPECT_EQ(reader.Feed(c.Text), c.Expected) << c.Text;
  }
}

TEST(RequestReader, AsksForContinueOnlyWhileTheBodyIsAwaited) {
  RequestReader reader;
  // After a head with "Expect: 100-continue" and no body bytes yet, the reader wants a continue;
  // once the three body bytes arrive it no longer does.
  reader.Feed("POST /x HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  EXPECT_TRUE(reader.WantsContinue());
  reader.Feed("abc");
  EXPECT_FALSE(reader.WantsContinue());
}

TEST(FormDecoding, DecodesUrlEncodedFormsWithALeadingAmpersand) {
  // The leading "&" and the "&&" give empty pairs that are dropped, so count("") is 0; "+" decodes
  // to a space but "%2B" to "+"; for the repeated "resource" the first value is kept; "flag"
  // without "=" is still present.
  FormFields fields = ParseUrlEncoded("&apikey=a%2Bb%2F%3D+c&resource=x&&resource=second&flag");
  EXPECT_EQ(fields["apikey"], "a+b/= c");
  EXPECT_EQ(fields["resource"], "x");
  EXPECT_EQ(fields.count("flag"), 1u);
  EXPECT_EQ(fields.count(""), 0u);
  // A "%" not followed by two hex digits is copied unchanged rather than refused.
  EXPECT_EQ(PercentDecode("100%"), "100%");
  EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
}

TEST(FormDecoding, SplitsTheClientsMultipartBody) {
  const std::string boundary = "--------0f8fad5b-d9cb-469f-a165-70867728950e";
  // The boundary may be bare or quoted, the media type matches in any case, and a type that is not
  // multipart gives an empty optional.
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + boundary), boundary);
  EXPECT_EQ(MultipartBoundary("Multipart/Form-Data; boundary=\"a b\""), "a b");
  EXPECT_FALSE(MultipartBoundary("application/json"));

  // Content with CR LF and a near-boundary, and an empty file.
  for (const std::string& data : {"line\r\n--not-the-boundary\r\n\0x"s, std::string()}) {
    // The first sample holds CR LF, a line starting with "--" that is not the boundary, and a NUL;
    // the second is empty. Both must come back as the file part's data byte for byte.
    auto parts = ParseMultipart(ClientMultipart(boundary, "key", data), boundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].Name, "apikey");
    EXPECT_EQ((*parts)[0].Data, "key");
    EXPECT_FALSE((*parts)[0].FileName);
    EXPECT_EQ((*parts)[1].Name, "file");
    EXPECT_EQ((*parts)[1].FileName.value_or(""), "dummy");
    EXPECT_EQ((*parts)[1].ContentType, "application/octet-stream");
    EXPECT_EQ((*parts)[1].Data, data);
  }

  const std::string whole = ClientMultipart(boundary, "key", "data");
  // Cutting the last eight bytes removes the closing delimiter, and a wrong boundary finds no
  // parts; both give an empty optional.
  EXPECT_FALSE(ParseMultipart(whole.substr(0, whole.size() - 8), boundary)); // no close delimiter
  EXPECT_FALSE(ParseMultipart(whole, "other-boundary"));
}
