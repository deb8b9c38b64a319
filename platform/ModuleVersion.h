// The fixed file version of the library this code is linked into.
#pragma once

#include <cstdint>
#include <optional>

// The two 32-bit halves of a fixed file version: Major.Minor in High, Revision.Build in Low,
// 16 bits each.
struct TFileVersion {
  std::uint32_t High;
  std::uint32_t Low;
};

// Windows: the version resource of the module that holds this function. Elsewhere there is no
// version resource and the answer is empty; callers fall back to the version built in.
std::optional<TFileVersion> ReadOwnFileVersion() noexcept;
