// What a macro call receives from the plugin: whether the check reached its report, and what
// became of every file, as one JSON text.
#pragma once

#include <string>

#include "framework/far3/Far3.h"

// A FarMacroCall of two values, Boolean Reached and String Json, that the host frees through its
// callback once the macro has the values. A macro that tests the result alone still reads
// Reached, as it did when the plugin returned only true or false.
FarMacroCall* NewMacroResult(bool Reached, const std::wstring& Json);
