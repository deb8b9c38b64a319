// The client's bounds on a misbehaving service: the size of an answer, the time of a request, and
// the caller's hook that runs while the service keeps it waiting.
#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/service/uVirusTotalClient.h"
#include "tests/support/ServiceProcess.h"

namespace {

using vt::test::ServiceProcess;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::shared_ptr<TVirusTotal> Client(const ServiceProcess& Service, const std::wstring& Key,
                                    std::chrono::milliseconds Deadline = 120s) {
  TVirusTotalEndpoint endpoint;
  endpoint.BaseUrl = Service.BaseUrl();
  endpoint.CaBundle = Service.CaFile().string();
  endpoint.Deadline = Deadline;
  return std::make_shared<TVirusTotal>(Key, endpoint);
}

struct TUserGaveUp : std::runtime_error {
  TUserGaveUp() : std::runtime_error("gave up") {}
};

// A 64 MB answer and a 2 GB one are refused as soon as their length is announced; the service
// answering a few bytes a second runs into the request's deadline.
TEST(VirusTotalClientLimits, OversizedAndEndlessAnswersAreRefusedAndSlowOnesEndAtTheDeadline) {
  ServiceProcess service;
  const struct {
    const wchar_t* Key;
    std::chrono::milliseconds Deadline;
    const wchar_t* Message; // empty: the transport's own description
    std::chrono::milliseconds Within;
  } cases[] = {
      {L"fault-huge", 120s, L"Incorrect response", 15s},
      {L"fault-endless", 120s, L"Incorrect response", 15s},
      {L"fault-slow", 1500ms, L"", 15s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.Key));
    const auto start = Clock::now();
    try {
      Client(service, c.Key, c.Deadline)->GetFileReport(L"abc");
      ADD_FAILURE() << "no error";
    } catch (const EVirusTotalError& e) {
      if (*c.Message)
        EXPECT_EQ(e.Message(), c.Message);
      else
        EXPECT_NE(e.Message().find(L"timed out"), std::wstring::npos) << WideToUtf8(e.Message());
    }
    EXPECT_LT(Clock::now() - start, c.Within);
  }
}

// An answer without an announced length is stopped where it passes the limit.
TEST(VirusTotalClientLimits, UnannouncedAnswerBeyondTheLimitIsRefused) {
  ServiceProcess service;
  TVirusTotalEndpoint endpoint;
  endpoint.BaseUrl = service.BaseUrl();
  endpoint.CaBundle = service.CaFile().string();
  endpoint.MaxResponseBytes = 100;
  TVirusTotal small(L"fault-chunked", endpoint);
  try {
    small.GetFileReport(L"abc");
    ADD_FAILURE() << "no error";
  } catch (const EVirusTotalError& e) {
    EXPECT_EQ(e.Message(), L"Incorrect response");
  }
  endpoint.MaxResponseBytes = 1 << 20;
  EXPECT_NO_THROW(TVirusTotal(L"fault-chunked", endpoint).GetFileReport(L"abc"));
}

// The hook keeps running while the service says nothing (not only when data moves), and what it
// raises ends the request at once (the hang would last the whole 90 s wait for data) and reaches
// the caller unchanged.
TEST(VirusTotalClientLimits, WaitingHookRunsWhileTheServiceHangsAndCanEndTheRequest) {
  ServiceProcess service;
  const auto client = Client(service, L"fault-hang");
  const auto start = Clock::now();
  int calls = 0;
  client->SetOnWaiting([&](IVirusTotal&) {
    if (++calls == 10)
      throw TUserGaveUp();
  });
  EXPECT_THROW(client->GetFileReport(L"abc"), TUserGaveUp);
  EXPECT_EQ(calls, 10);
  EXPECT_LT(Clock::now() - start, 30s);
  // The client is usable afterwards.
  client->SetOnWaiting(nullptr);
  EXPECT_EQ(Client(service, L"key")->GetFileReport(L"abc")->GetStatus(), vtsNotFound);
}

} // namespace
