// Macro-call arguments on farhost's command line: their text syntax and parsed form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One macro value before it is laid out for the plugin. Kind follows the host's value types.
struct MacroArg {
  enum class Kind {
    Unknown,
    Integer,
    String,
    Double,
    Boolean,
    Binary,
    Pointer,
    Nil,
    Array,
    Panel,
    Error,
    MBString
  };
  Kind Type = Kind::Unknown;
  std::int64_t Integer = 0; // Integer, Boolean (0/1), Pointer and Panel (the address)
  double Double = 0;
  std::wstring String;
  std::vector<std::uint8_t> Binary;
  std::vector<MacroArg> Array;
};

// Parses one argument:
//   i:5  s:abc  s:"a,b]"  mb:abc (a UTF-8 string)  d:1.5  b:0|1|true|false  n:  bin:0a0b0c
//   arr:[i:1,s:x,arr:[n:]] p:  p:1234 (a pointer)  panel:  err:  u: (unknown)
// A word without one of these tags is a string as it stands (a file name, for instance).
// Inside arr:[...] a string runs to the next "," or "]" unless quoted ("\"" and "\\" escape).
// Raises EHostError naming the argument for a malformed one.
MacroArg ParseMacroArg(const std::wstring& text);
std::vector<MacroArg> ParseMacroArgs(const std::vector<std::wstring>& texts);
