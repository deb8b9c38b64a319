// The service client's Windows transport and UUID text against the real system calls.
#include <gtest/gtest.h>

#include "platform/Http.h"
#include "plugin/service/uGUID.h"

// Two texts are made so that the test can check they differ. Each must have 36 characters, with
// dashes at 8, 13, 18 and 23 and only lowercase hexadecimal digits elsewhere.
TEST(WindowsClient, GuidTextComesFromTheRpcRuntime) {
  const std::wstring a = NewGuidText(), b = NewGuidText();
  ASSERT_EQ(a.size(), 36u);
  EXPECT_NE(a, b);
  for (const size_t dash : {8u, 13u, 18u, 23u})
    EXPECT_EQ(a[dash], L'-');
  EXPECT_EQ(a.find_first_not_of(L"0123456789abcdef-"), std::wstring::npos) << a.c_str();
}

// Both the plain and the TLS URL point at a loopback port on 127.0.0.1. Each request must fail
// without completing and carry a nonzero error code and a description. The description must not
// contain the apikey value from the query.
TEST(WindowsClient, TransportFailuresCarryTheSystemDescription) {
  for (const char* url : {"http://127.0.0.1:9/vtapi/v2/file/report?apikey=secret-key-0123",
                          "https://127.0.0.1:9/vtapi/v2/file/report?apikey=secret-key-0123"}) {
    THttpRequest request;
    request.Url = url;
    // Limits how long the request can wait to receive.
    request.ReceiveTimeout = std::chrono::milliseconds(5000);
    const THttpResult result = HttpPerform(request);
    EXPECT_FALSE(result.Completed) << url;
    EXPECT_NE(result.ErrorCode, 0) << url;
    EXPECT_FALSE(result.Error.empty()) << url;
    EXPECT_EQ(result.Error.find(L"secret"), std::wstring::npos) << url;
  }
}
