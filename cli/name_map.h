// How the checked relative part of a stored name (code page bytes, backslash
// separators) becomes a relative path on this system, and back for display.
#pragma once
#include <string>

namespace cli {

struct TNameMapping {
  bool raw = false;        // keep the bytes; only separators change
  unsigned codePage = 936; // the package's code page when not raw
};

// True on Windows, where paths are ANSI bytes with backslashes.
bool WindowsPaths();

// Maps relative; on failure returns false and says why (UTF-8).
bool MapRelative(const std::string& relative, const TNameMapping& mapping, std::string& out, std::string& why);

// Bytes of a path this mapping produced, shown as UTF-8.
std::string MappedToUtf8(const std::string& path, const TNameMapping& mapping);

// Sets the code page for lead bytes for the life of the object (POSIX only:
// there the package's code page decides how its names split; Windows keeps
// its own).
class TCodePageScope {
 public:
  explicit TCodePageScope(unsigned codePage);
  ~TCodePageScope();
  TCodePageScope(const TCodePageScope&) = delete;
  TCodePageScope& operator=(const TCodePageScope&) = delete;

 private:
  unsigned previous_;
  bool set_;
};

}  // namespace cli
