// The requests of one check, and of one run over many files, share their connection to the
// service: one TLS handshake for all of them, and a connection the service closed meanwhile is
// opened again without a word to the user.
#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;

TEST(Connections, OneCheckLooksUpUploadsAndPollsOverOneConnection) {
  // Look-up, upload, a poll answered "queued", the poll that brings the report.
  TCheck Check;
  Check.AddFile("new.bin", "a file the service has not seen");

  const TRun Run = Check.Menu(L"new.bin", L"Esc");

  EXPECT_TRUE(Run.Shows(Msg(MRescan))) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Service().Captured().size(), 4u);
  EXPECT_EQ(Check.Service().Handshakes(), 1);
}

TEST(Connections, AConnectionTheServiceClosedIsOpenedAgainSilently) {
  // The service keeps an idle connection for 0.3 s; the delay before the second poll is 1 s.
  TCheck Check({"--keep-alive", "0.3"});
  Check.AddFile("new.bin", "another file the service has not seen");
  Check.Set("DelayBetweenReportChecks", 1);

  const TRun Run = Check.Menu(L"new.bin", L"Esc");

  EXPECT_TRUE(Run.Shows(Msg(MRescan))) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Service().Handshakes(), 2) << "one more connection after the pause";
}

TEST(Connections, ARunOverManyFilesMakesOneHandshake) {
  TCheck Check;
  for (int i = 0; i < 6; ++i)
    Check.AddFile("file" + std::to_string(i) + ".txt", "file number " + std::to_string(i));
  Check.Set("RequestsPerMinute", 0);
  for (int i = 0; i < 6; ++i)
    Check.Selected.push_back(L"file" + std::to_wstring(i) + L".txt");

  const TRun Run = Check.Menu(L"file0.txt", L"Esc");

  // Six look-ups, six uploads, and the polls.
  EXPECT_GE(Check.Service().Captured().size(), 12u) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Service().Handshakes(), 1);
}
