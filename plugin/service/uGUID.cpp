// The UUID text the service client uses for its multipart boundaries.
#include "plugin/service/uGUID.h"

#include "platform/Uuid.h"

std::wstring NewGuidText() {
  return NewUuidText();
}
