// vondrel list [--json] PKG: the folders and the entries of a package.
#pragma once
#include <string>

#include "cli/console.h"

namespace cli {

struct TListOptions {
  std::string package;
  bool json = false;
  unsigned codePage = 936;  // for showing names
};

// Prints to stdout. Throws EFailure for a file that is no readable package;
// with --json, a file without the signature is listed with "signature": false
// and then EFailure is thrown all the same.
void List(const TListOptions& options, TConsole& console);

}  // namespace cli
