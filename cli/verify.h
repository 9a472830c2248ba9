// vondrel test PKG: inflates every entry and checks it and its name; writes
// nothing.
#pragma once
#include <cstdint>
#include <string>

#include "cli/console.h"

namespace cli {

struct TVerifyOptions {
  std::string package;
  unsigned codePage = 936;  // for showing names and splitting them
};

struct TVerifyStats {
  uint64_t entries = 0;
  uint64_t bad = 0;
  uint64_t bytes = 0;  // inflated
};

// One line per bad entry and a summary on stdout. Throws EFailure when any
// entry is damaged, truncated or unsafe, or the package cannot be read.
TVerifyStats Verify(const TVerifyOptions& options, TConsole& console);

}  // namespace cli
