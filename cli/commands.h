// The vondrel command line: vondrel COMMAND [OPTIONS] ARGS.
#pragma once
#include <string>
#include <vector>

#include "cli/console.h"

namespace cli {

// args without the program name; returns the exit status (0, 1 or 2).
int RunCli(const std::vector<std::string>& args, TConsole& console);

}  // namespace cli
