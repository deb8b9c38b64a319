// A new folder under the system's temporary folder that only this user can use.
#pragma once

#include <filesystem>

// Creates a folder named "farhost-" and a part no other folder has yet; raises EHostError when
// none can be made.
std::filesystem::path MakePrivateFolder();
