// vondrel pack FOLDER -o OUT.exe: a self-extracting package of every file
// below FOLDER.
#pragma once
#include "cli/console.h"
#include "cli/pack_plan.h"
#include "cli/pack_writer.h"

namespace cli {

// Warnings go to stderr, the summary to stdout. Throws EUsage or EFailure.
TPackStats Pack(const TPackOptions& options, TConsole& console);

}  // namespace cli
