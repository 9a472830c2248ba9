// vondrel extract PKG [-d DIR]: the package's files under DIR, with the
// engine's checks (nothing is written for a damaged header or an unsafe name,
// an existing file is replaced only as a whole and only when allowed).
#pragma once
#include <cstdint>
#include <string>

#include "cli/console.h"
#include "cli/name_map.h"
#include "cli/term_boxes.h"

namespace cli {

struct TExtractOptions {
  std::string package;
  bool haveDir = false;
  std::string dir;            // default: the package's default folder on Windows, "." elsewhere
  bool haveOverwrite = false;
  TOverwriteMode overwrite = TOverwriteMode::Ask;  // default: ask on a terminal, never otherwise
  bool haveCodePage = false;
  TNameMapping mapping;       // default: decode 936 on POSIX, raw on Windows
  bool verbose = false;
};

struct TExtractStats {
  uint64_t written = 0, kept = 0, bytes = 0;
  std::string dir;  // the folder extracted into, UTF-8
};

TExtractStats Extract(const TExtractOptions& options, TConsole& console);

}  // namespace cli
