// Elevation on POSIX: the effective user is root.
#include "standin/host/Elevation.h"

#include <unistd.h>

bool RunsElevated() {
  return ::geteuid() == 0;
}
