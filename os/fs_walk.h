// Walking a folder tree for the packer, and absolute paths. Paths are this
// system's bytes (see os.h); relative paths below a root join their parts
// with '/', which is never part of a double-byte character.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace os {

enum class TTreeKind {
  File,     // a file, or a link to one
  Folder,   // a real folder (walked)
  Skipped,  // left out: a link to a folder, a device, a pipe... (note says which)
  BadName,  // a name this system's byte strings cannot carry (Windows)
};

struct TTreeItem {
  std::string relative;  // below the root, parts joined by '/'
  TTreeKind kind = TTreeKind::File;
  uint64_t size = 0;     // files: size when listed
  std::string note;      // Skipped, BadName: why, in English
};

// Everything below root, depth first, in no particular order. Links to
// folders are not followed, so the walk always ends. Throws vondrel::EError
// naming the folder when root or a folder below it cannot be read.
std::vector<TTreeItem> WalkTree(const std::string& root);

// path made absolute against the current folder; "." and ".." parts are
// resolved by name, without looking at the disk.
std::string AbsolutePath(const std::string& path);

}  // namespace os
