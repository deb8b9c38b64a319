// Uploads read the file again from disk as they are sent: a file that changed after its look-up
// is caught before the upload's end, on every route an upload takes.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The first line of a text that the box wraps.
std::wstring Start(int Number) {
  const std::wstring Text = Msg(Number);
  return Text.substr(0, Text.find(L' ', 30));
}

std::string PathOf(const std::string& Request) {
  const size_t From = Request.find(' ') + 1;
  const std::string Target = Request.substr(From, Request.find(' ', From) - From);
  return Target.substr(0, Target.find('?'));
}

// Whether Path is Upload's, or under it for an upload path that ends in "/" (upload URLs).
bool IsUpload(const std::string& Path, const std::string& Upload) {
  return Upload.ends_with('/') ? Path.rfind(Upload, 0) == 0 : Path == Upload;
}

// Whether Request carries the closing boundary of its multipart body: a whole upload.
bool HasClosingBoundary(const std::string& Request) {
  const size_t At = Request.find("boundary=");
  if (At == std::string::npos)
    return false;
  const std::string Boundary = Request.substr(At + 9, Request.find("\r\n", At) - At - 9);
  return Request.find("--" + Boundary + "--") != std::string::npos;
}

// The cut requests, once the service has seen the client go (it writes them when it does).
std::vector<std::string> CutRequests(vt::test::ServiceProcess& Service) {
  for (int i = 0; i < 50 && Service.CapturedCut().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return Service.CapturedCut();
}

} // namespace

// Policy "ask": the question stands between the look-up and the upload, and there the file is
// changed in place (same size, one byte flipped), as a program writing it would.
TEST(UploadFromFile, AFileChangedAfterItsLookUpStopsTheUploadBeforeItsEnd) {
  struct TCase {
    const char* Name;
    int Version;
    size_t Size;
    bool Rescan; // the upload is the rescan of a report shown (F5, rescans not by the service)
    const char* UploadPath;
  };
  constexpr size_t KiB = 1024;
  const TCase Cases[] = {
      {"v2", 2, 300 * KiB, false, "/vtapi/v2/file/scan"},
      {"v3", 3, 300 * KiB, false, "/api/v3/files"},
      {"v3 through the upload URL", 3, 33 * KiB * KiB, false, "/_ah/upload/"},
      {"v2 rescan by upload", 2, 300 * KiB, true, "/vtapi/v2/file/scan"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Content(Case.Size, 'c');
    vt::test::ScratchDir Known;
    std::vector<std::string> ServiceArgs;
    if (Case.Rescan)
      ServiceArgs = {"--known", KnownReportFile(Known, Content, ThreeEngineReport())};
    TCheck Check(ServiceArgs);
    const fs::path File = Check.AddFile("sample.bin", Content);
    Check.Set("ApiVersion", static_cast<std::uint64_t>(Case.Version));
    Check.Set("MaxFileSizeStr", "64M");
    Check.Set("UploadPolicy", 1);
    Check.Set("UseRescanAPI", 0);
    bool Changed = false;
    Check.OnStep = [&](const TranscriptStep& Step) {
      if (Changed || !TRun::StepShows(Step, Start(MUploadPrivacy)))
        return;
      std::fstream Writer(File, std::ios::in | std::ios::out | std::ios::binary);
      Writer.seekp(static_cast<std::streamoff>(Case.Size / 2));
      Writer.put('X');
      Changed = true;
    };

    // Upload at the question, then OK on the box that ends the check (or the rescan).
    const TRun Run = Check.Menu(L"sample.bin", Case.Rescan ? L"F5 Enter Enter Esc" : L"Enter Enter");

    ASSERT_TRUE(Changed) << WideToUtf8(Run.Transcript);
    const TranscriptStep* Box = Run.FirstShowing(Start(MFileChanged));
    ASSERT_NE(Box, nullptr) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Box, L"sample.bin"));
    for (const std::string& Request : Check.Service().Captured())
      EXPECT_FALSE(IsUpload(PathOf(Request), Case.UploadPath)) << "no whole upload arrived";
    const std::vector<std::string> Cut = CutRequests(Check.Service());
    ASSERT_FALSE(Cut.empty()) << "the upload began and was broken off";
    for (const std::string& Request : Cut) {
      EXPECT_TRUE(IsUpload(PathOf(Request), Case.UploadPath));
      EXPECT_FALSE(HasClosingBoundary(Request));
    }
    if (Case.Rescan)
      EXPECT_TRUE(Run.Shows(Msg(MRescan))) << "the dialog keeps the report it showed";
    else
      EXPECT_FALSE(Run.Shows(Msg(MRescan))) << "no report of a file that changed";
  }
}

TEST(UploadFromFile, AnUnchangedFileArrivesWholeAndByteExact) {
  TCheck Check;
  std::string Content(200 * 1024, '\0');
  for (size_t i = 0; i < Content.size(); ++i)
    Content[i] = static_cast<char>(i * 7 + (i >> 9));
  Check.AddFile("sample.bin", Content);

  const TRun Run = Check.Menu(L"sample.bin", L"Esc");

  EXPECT_TRUE(Run.Shows(Msg(MRescan))) << WideToUtf8(Run.Transcript);
  size_t Uploads = 0;
  for (const std::string& Request : Check.Service().Captured()) {
    if (PathOf(Request) != "/vtapi/v2/file/scan")
      continue;
    ++Uploads;
    EXPECT_NE(Request.find("\r\n\r\n" + Content + "\r\n--"), std::string::npos);
    EXPECT_TRUE(HasClosingBoundary(Request));
  }
  EXPECT_EQ(Uploads, 1u);
}
