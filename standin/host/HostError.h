// The stand-in host's error for bad input: one line that farhost prints before it exits non-zero.
#pragma once

#include "platform/Exception.h"

// Raised for what the user handed the host (plugin folder, language files, profile, options),
// never from inside a host function called by the plugin.
VT_DECLARE_EXCEPTION(EHostError, Exception);
