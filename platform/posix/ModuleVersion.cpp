// Shared objects carry no version resource.
#include "platform/ModuleVersion.h"

std::optional<TFileVersion> ReadOwnFileVersion() noexcept {
  return std::nullopt;
}
