// Arguments of a macro call, turned into the framework's variant values, and the values a call
// hands back.
#pragma once

#include <vector>

#include "framework/FarModule.h"
#include "framework/FarVariant.h"
#include "framework/far3/Far3.h"

class TFarMacro : public TFarCommonModule {
public:
  // The arguments of an OPEN_FROMMACRO request, in order. None, a record from a host that knows a
  // smaller OpenMacroInfo, and a call without arguments all give an empty list.
  static std::vector<TFarVariant> GetArguments(const OpenMacroInfo* MacroInfo);
  // A value of a type with no variant form (pointer, panel, error, ...) gives the empty value.
  static TFarVariant ValueToVariant(const FarMacroValue& Value);
  // OpenW's answer that gives the macro these values (a FarMacroCall): the host copies them
  // and then calls the record's callback, which frees it, so the caller keeps nothing. Empty
  // values and arrays go as nil.
  static HANDLE ReturnValues(const std::vector<TFarVariant>& Values);
};
