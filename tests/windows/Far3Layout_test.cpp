// The layout proof: compiled for 64-bit Windows, Far3.h checks every size, offset and constant
// of our host interface declaration against the real host's (framework/far3/Far3Layout.h).
#include "framework/far3/Far3.h"

#ifndef _WIN64
#error "the layout checks only apply to the 64-bit Windows build"
#endif
