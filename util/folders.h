// Folder helpers on ANSI byte-string paths.
#pragma once
#include <string>

namespace vondrel {

// The system's temporary folder, trailing separator included.
std::string GetTempDir();

// True for an existing folder; false for a file, nothing, or an empty path.
bool DirExists(const std::string& path);

// Creates folder and each missing folder above it, outermost first; failures
// are ignored (the caller learns of them when it writes a file there).
void ForceDirs(std::string folder);

// Folder part and file-name part of a path, split at the last separator
// (double-byte aware). The folder part keeps a separator only where it is
// needed: "C:\x" -> "C:\", "C:x" -> "C:", "a\b" -> "a".
std::string FolderPart(const std::string& path);
std::string FileNamePart(const std::string& path);

}  // namespace vondrel
