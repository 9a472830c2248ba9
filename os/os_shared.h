// Pieces both sides of the door share; not part of its interface.
#pragma once
#include <string>

namespace os {

// The folder of path up to and including its last separator; empty when it has none.
std::string FolderWithSep(const std::string& path);

}  // namespace os
