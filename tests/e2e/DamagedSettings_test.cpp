// A damaged profile: settings far longer than any value the plugin keeps are taken as not set, and
// a settings file far larger than any plugin's is refused by the host before it reads it.
#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;

// A key of 100,000 characters is no key: the check asks for one, as when none is set, and sends
// nothing to the service with it.
TEST(DamagedSettings, AKeyLongerThanAnyKeyIsAskedForAndNeverSent) {
  TCheck Check;
  Check.Set("ApiKey", std::string(100000, 'k'));
  Check.AddFile("sample.bin", "a file checked with a damaged key");

  const TRun Run = Check.Menu(L"sample.bin", L"Right Enter");

  const TranscriptStep* Box = Run.FirstShowing(Msg(MOpenSettings));
  ASSERT_NE(Box, nullptr) << WideToUtf8(Run.Transcript).substr(0, 4000);
  EXPECT_TRUE(TRun::StepShows(*Box, Msg(MNoApiKey).substr(0, 20)));
  EXPECT_TRUE(Check.Service().Captured().empty());
}
