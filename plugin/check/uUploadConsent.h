// The boxes of upload consent: the question before one file's upload and the box after a refusal.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/check/uCheckContext.h"

class TOptions;

// Asks whether FileName (Size bytes) goes up (Rescan: the upload is the rescan of a file the
// service knows); "always" is saved as the upload policy.
ICheckDecisions::TUpload AskUploadFile(TOptions& Options, const std::wstring& FileName,
                                       std::uint64_t Size, bool Rescan);
// Why the file stayed here, as the check's outcome says it (PolicyNever: uploads are off).
std::wstring NotUploadedText(bool PolicyNever);
// Tells the user the file stayed here.
void ShowNotUploaded(const std::wstring& FileName, bool Rescan, bool PolicyNever);
