// A file named by --know read for what the service keeps of it: its digests and whether it holds
// the test string, streamed block by block so that a file of any size costs the same memory.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "standin/service/ReportStore.h"

namespace vtservice {

struct KnownFileFacts {
  FileHashes Hashes;
  bool Eicar = false;
};

// Reads the file at path once; Stopped is asked between blocks and ends the reading (no facts)
// when it says so. Raises std::runtime_error when the file cannot be read.
std::optional<KnownFileFacts> ReadKnownFile(const std::string& path,
                                            const std::function<bool()>& Stopped);

} // namespace vtservice
