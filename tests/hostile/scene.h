// The stage of an end-to-end hostile run: a parent folder holding the package,
// the chosen destination with a file of the user's in it, a file and a folder
// beside the destination that climbing names would reach, and the folder the
// process runs in (so relative and drive-relative names would land inside the
// parent too). Everything in the parent outside the destination is compared
// before and after the run.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace hostile {

// Every item below a root: folders, and files with their size and a digest of
// their content (size and time only for large files).
struct Item {
  bool folder = false;
  uint64_t size = 0;
  uint64_t digest = 0;
  bool operator==(const Item& o) const { return folder == o.folder && size == o.size && digest == o.digest; }
};
using Tree = std::map<std::filesystem::path, Item>;
// skip: a folder directly below root that is left out (the destination).
Tree TakeTree(const std::string& root, const std::string& skip = std::string());
// The differences, one line each; empty when none.
std::string Differences(const Tree& before, const Tree& after);

// Bytes of a file through the engine's own door (long paths and code page
// names work the same way as for the run). Throws when it cannot be read.
std::string ReadBytes(const std::string& path);
// Every item below root, counted through std::filesystem.
size_t CountItems(const std::string& root);
// Files (not folders) below root, through the engine's door, so deep trees
// beyond the classic path limit count too.
size_t CountFiles(const std::string& root);
// Removes root and everything below it, however deep.
void RemoveTree(const std::string& root);
// folder, separator, relative (ANSI bytes, backslash separators, as below a
// stored name's base) with this system's separators, as the engine maps it.
std::string Below(const std::string& folder, const std::string& relative);

// The process runs in Parent()/cwd while the scene lives.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Parent() const { return parent_.Path(); }
  std::string Dest() const { return parent_ / "dest"; }
  std::string Package() const { return parent_ / "pkg.exe"; }
  // relative: ANSI bytes with backslash separators, as below a stored name's base.
  std::string InDest(const std::string& relative) const;
  // Call once the package is written: the state that must not change.
  void Freeze();
  // What changed outside the destination since Freeze(): the parent folder
  // and, on Windows, the top level of the system drive.
  std::string ChangedOutside() const;

 private:
  testkit::TempDir parent_;
  std::filesystem::path oldCwd_;
  Tree outside_;
  std::vector<std::filesystem::path> driveTop_;
};

}  // namespace hostile
