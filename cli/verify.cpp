#include "cli/verify.h"

#include "cli/errors.h"
#include "cli/name_map.h"
#include "cli/package_view.h"
#include "cli/progress.h"
#include "cli/text.h"
#include "engine/package.h"

namespace cli {

TVerifyStats Verify(const TVerifyOptions& o, TConsole& console) {
  const TCodePageScope scope(o.codePage);
  const TPackageView view = OpenPackage(o.package, true);
  const std::string shown = DisplayNative(o.package);
  TVerifyStats stats;
  uint64_t totalCompressed = 0, doneCompressed = 0;
  for (const auto& e : view.entries) totalCompressed += static_cast<uint64_t>(e.compressed);
  std::string report;
  {
    TProgressBar bar(console, console.ErrIsTerminal(), view.entries.size(), totalCompressed);
    for (const auto& e : view.entries) {
      const std::string name = DisplayStored(e.name, o.codePage);
      std::string relative;
      const std::string unsafe = vondrel::CheckStoredName(e.name, view.extractor->FBaseDir, relative);
      vondrel::TVerifyResult r;
      try {
        r = vondrel::VerifyEntry(*view.extractor->FStream, e);
      } catch (const std::exception& ex) {
        throw EFailure(DescribeError(ex, shown));
      }
      std::string problem = r.problem;
      if (!unsafe.empty()) problem += (problem.empty() ? "" : "; ") + std::string("unsafe name: ") + unsafe;
      ++stats.entries;
      stats.bytes += r.size;
      if (!problem.empty()) {
        ++stats.bad;
        bar.Clear();
        console.Out("FAILED entry " + std::to_string(e.index) + " (" + name + "): " + DisplayStored(problem, o.codePage) +
                    "\n");
      }
      doneCompressed += static_cast<uint64_t>(e.compressed);
      bar.Update(stats.entries, doneCompressed, name);
    }
  }
  if (stats.bad)
    throw EFailure(shown + ": " + std::to_string(stats.bad) + " of " + std::to_string(stats.entries) +
                   (stats.entries == 1 ? " entry is" : " entries are") + " damaged or unsafe");
  console.Out("OK: " + std::to_string(stats.entries) + (stats.entries == 1 ? " entry" : " entries") + ", " +
              FormatSize(stats.bytes) + " in " + shown + "\n");
  return stats;
}

}  // namespace cli
