// Writes a planned package: the stub, then the entries compressed in parallel
// (workers compress, this thread writes them in order), then the tail. The
// output is a temporary file until everything is written.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "cli/pack_plan.h"

namespace cli {

struct TPackStats {
  uint64_t files = 0;
  uint64_t inBytes = 0;       // file contents read
  uint64_t packageBytes = 0;  // the package behind the stub
  uint64_t outBytes = 0;      // the whole output
};

// Called after each entry is written: entries done, content bytes done, the
// file's display path.
using TPackProgress = std::function<void(uint64_t files, uint64_t bytes, const std::string& display)>;

// Throws EFailure naming the file concerned.
TPackStats WritePackage(const TPackPlan& plan, const TPackOptions& options, const std::string& stubPath,
                        const TPackProgress& progress);

// One file as a zlib stream at level 9 (header 78 DA).
std::string CompressFile(const std::string& path, uint64_t& bytesRead);

}  // namespace cli
