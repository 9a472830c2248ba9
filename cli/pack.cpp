#include "cli/pack.h"

#include "cli/errors.h"
#include "cli/progress.h"
#include "cli/stub.h"
#include "cli/text.h"
#include "os/os.h"

namespace cli {

TPackStats Pack(const TPackOptions& o, TConsole& console) {
  const std::string stub = FindStub(o.stub);
  const uint32_t attrs = os::FileAttributes(o.folder);
  if (attrs == os::kInvalidAttributes || !(attrs & os::kDirectoryAttribute))
    throw EFailure(DisplayNative(o.folder) + ": not a folder");
  const TPackPlan plan = PlanPack(o);
  for (const auto& w : plan.warnings) console.Err("vondrel: warning: " + w + "\n");
  if (!plan.problems.empty()) {
    for (const auto& p : plan.problems) console.Err("vondrel: " + p + "\n");
    throw EFailure(DisplayNative(o.folder) + ": " + std::to_string(plan.problems.size()) +
                   (plan.problems.size() == 1 ? " file cannot" : " files cannot") + " be packed; nothing was written");
  }
  if (plan.files.empty()) console.Err("vondrel: warning: " + DisplayNative(o.folder) + ": no files to pack\n");

  uint64_t total = 0;
  for (const auto& f : plan.files) total += f.size;
  TPackStats stats;
  {
    TProgressBar bar(console, console.ErrIsTerminal(), plan.files.size(), total);
    stats = WritePackage(plan, o, stub, [&](uint64_t files, uint64_t bytes, const std::string& display) {
      bar.Update(files, bytes, display);
    });
  }
  console.Out("Packed " + std::to_string(stats.files) + (stats.files == 1 ? " file" : " files") + " (" +
              FormatSize(stats.inBytes) + ") into " + DisplayNative(o.output) + ": " +
              FormatSize(stats.outBytes) + ", package " + FormatSize(stats.packageBytes) + " behind " +
              DisplayNative(stub) + "\n");
  return stats;
}

}  // namespace cli
