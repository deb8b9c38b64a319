// How deep a JSON text nests, told before any parser reads it.
#pragma once

#include <string_view>

// Whether Text opens more than MaxDepth arrays or objects inside one another (brackets inside
// strings do not count). A recursive reader, and a document's own destructor, would run off the
// end of the stack on a deep enough text: such text is refused before it is parsed.
bool JsonNestsDeeperThan(std::string_view Text, int MaxDepth);
