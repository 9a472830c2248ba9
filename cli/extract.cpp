#include "cli/extract.h"

#include <vector>

#include "cli/errors.h"
#include "cli/package_view.h"
#include "cli/progress.h"
#include "cli/text.h"
#include "engine/package.h"
#include "os/codec.h"
#include "os/fs_walk.h"
#include "os/native_text.h"
#include "os/os.h"
#include "util/errors.h"
#include "util/folders.h"

namespace cli {

namespace {

TNameMapping EffectiveMapping(const TExtractOptions& o) {
  if (o.haveCodePage) return o.mapping;
  TNameMapping m;
  m.raw = WindowsPaths();  // Windows passes the bytes on, as the window does
  m.codePage = 936;
  return m;
}

// The folder to extract into, absolute and without a trailing separator
// (except a POSIX root).
std::string DestinationFolder(const TExtractOptions& o, const vondrel::TExtractor& ex, const TNameMapping& m) {
  std::string dir;
  if (o.haveDir) {
    dir = o.dir;
  } else if (WindowsPaths()) {
    dir = ex.FDestDir;
    if (!m.raw) {
      std::string utf8;
      if (!os::DecodeToUtf8(dir, m.codePage, utf8) || !os::Utf8ToNative(utf8, dir))
        throw EFailure(DisplayNative(o.package) + ": its default folder cannot be written here; give -d DIR");
    }
    if (dir.empty()) throw EUsage("the package names no default folder; give -d DIR");
  } else {
    dir = ".";
  }
  if (dir.empty()) throw EUsage("-d needs a folder");
  dir = os::AbsolutePath(dir);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\') && os::IsPathSeparator(dir, dir.size() - 1))
    dir.pop_back();
  return dir;
}

}  // namespace

TExtractStats Extract(const TExtractOptions& o, TConsole& console) {
  const TNameMapping mapping = EffectiveMapping(o);
  const TCodePageScope scope(mapping.raw ? 936 : mapping.codePage);
  const unsigned shownCodePage = mapping.raw && WindowsPaths() ? os::CodePage() : mapping.codePage;
  const std::string shown = DisplayNative(o.package);
  if (!mapping.raw) {
    std::string probe;
    if (!os::DecodeToUtf8("A", mapping.codePage, probe))
      throw EUsage("code page " + std::to_string(mapping.codePage) + " is not available on this system");
  }

  TOverwriteMode mode = o.haveOverwrite ? o.overwrite
                        : console.InIsTerminal() ? TOverwriteMode::Ask : TOverwriteMode::Never;
  TTerminalBoxes boxes(console, mode, [&](const std::string& name) { return MappedToUtf8(name, mapping); });
  TPackageView view = OpenPackage(o.package, true, &boxes);
  vondrel::TExtractor& ex = *view.extractor;

  // Every name is checked and mapped before anything is written.
  std::vector<std::string> mapped(view.entries.size());
  std::vector<std::string> problems;
  for (size_t i = 0; i < view.entries.size(); ++i) {
    const auto& e = view.entries[i];
    std::string relative, why;
    why = vondrel::CheckStoredName(e.name, ex.FBaseDir, relative);
    if (why.empty()) MapRelative(relative, mapping, mapped[i], why);
    else why = DisplayStored(why, shownCodePage);
    if (!why.empty())
      problems.push_back(shown + ": entry " + std::to_string(e.index) + " (" + DisplayStored(e.name, shownCodePage) +
                         "): unsafe or unusable name: " + why);
  }
  if (!problems.empty()) {
    for (const auto& p : problems) console.Err("vondrel: " + p + "\n");
    throw EFailure(shown + ": refused: " + std::to_string(problems.size()) +
                   (problems.size() == 1 ? " name" : " names") + " cannot be extracted safely; nothing was written");
  }

  const std::string dir = DestinationFolder(o, ex, mapping);
  TExtractStats stats;
  stats.dir = DisplayNative(dir);
  if (!vondrel::DirExists(dir)) vondrel::ForceDirs(dir);
  if (!vondrel::DirExists(dir)) throw EFailure(stats.dir + ": cannot create this folder");

  ex.FDestDir = dir;
  ex.FOverwrite = mode == TOverwriteMode::Always;
  ex.FMapName = [&](const std::string& relative) {
    std::string out, why;
    if (!MapRelative(relative, mapping, out, why)) throw vondrel::EBadPackage("unusable name");
    return out;
  };

  uint64_t totalCompressed = 0, doneCompressed = 0;
  for (const auto& e : view.entries) totalCompressed += static_cast<uint64_t>(e.compressed);
  TProgressBar bar(console, console.ErrIsTerminal(), view.entries.size(), totalCompressed);
  boxes.beforeAsk = [&] { bar.Clear(); };
  boxes.afterAsk = [&] { bar.Redraw(); };
  size_t done = 0;
  ex.FOnProgress = [&](const std::string& fileName, int32_t) {
    bar.Update(done, doneCompressed, DisplayStored(fileName, shownCodePage));
  };
  ex.FOnEntryDone = [&](const vondrel::TEntryOutcome& r) {
    ++done;
    doneCompressed += static_cast<uint64_t>(r.compressed);
    if (r.written) {
      ++stats.written;
      stats.bytes += r.size;
    } else {
      ++stats.kept;
    }
    if (o.verbose) {
      bar.Clear();
      const std::string rel = MappedToUtf8(mapped[done - 1], mapping);
      console.Out(std::string(r.written ? "extracted  " : "kept       ") + rel +
                  (r.written ? " (" + FormatSize(r.size) + ")" : " (already there)") + "\n");
    }
    bar.Update(done, doneCompressed, MappedToUtf8(mapped[done - 1], mapping));
  };

  try {
    ex.ExtractAll();
  } catch (const std::exception& e) {
    bar.Clear();
    const size_t i = done;  // entries run in order: the failed one is the next
    const std::string entry =
        i < view.entries.size()
            ? "entry " + std::to_string(view.entries[i].index) + " (" + DisplayStored(view.entries[i].name, shownCodePage) + ")"
            : std::string("the package");
    std::string what;
    if (dynamic_cast<const vondrel::EZlibError*>(&e))
      what = shown + ": " + entry + ": damaged data (the stream is invalid or its Adler-32 does not match)";
    else if (dynamic_cast<const vondrel::EWriteError*>(&e) && i < mapped.size())
      what = DisplayNative(dir) + os::kPathSep + MappedToUtf8(mapped[i], mapping) + ": " + e.what() + " (is the disk full?)";
    else if (dynamic_cast<const vondrel::EReadError*>(&e))
      what = shown + ": " + entry + ": " + e.what() + " (the package ends early)";
    else
      what = DescribeError(e, shown + ": " + entry);
    throw EFailure(what + (stats.written ? "; " + std::to_string(stats.written) + " files were written before" : ""));
  }
  bar.Clear();
  console.Out("Extracted " + std::to_string(stats.written) + (stats.written == 1 ? " file" : " files") + " (" +
              FormatSize(stats.bytes) + ") into " + stats.dir +
              (stats.kept ? ", kept " + std::to_string(stats.kept) + " existing" : std::string()) + "\n");
  return stats;
}

}  // namespace cli
