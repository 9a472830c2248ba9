#include "cli/pack_plan.h"

#include <algorithm>
#include <map>

#include "cli/errors.h"
#include "cli/name_map.h"
#include "cli/text.h"
#include "engine/package.h"
#include "os/codec.h"
#include "os/fs_walk.h"
#include "os/native_text.h"
#include "os/os.h"

namespace cli {

namespace {

std::vector<std::string> SplitSlash(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find('/', start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool IsAbsoluteWindowsFolder(const std::string& s) {
  const bool drive = s.size() >= 2 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':' &&
                     (s.size() == 2 || s[2] == '\\');
  const bool unc = s.size() > 2 && s[0] == '\\' && s[1] == '\\' && s[2] != '\\';
  return drive || unc;
}

// The last part of the folder's absolute path, UTF-8.
std::string FolderName(const std::string& folder) {
  std::string abs = os::AbsolutePath(folder);
  while (!abs.empty() && os::IsPathSeparator(abs, abs.size() - 1) && (abs.back() == '/' || abs.back() == '\\'))
    abs.pop_back();
  size_t start = abs.size();
  while (start > 0 && !os::IsPathSeparator(abs, start - 1)) --start;
  std::string utf8;
  os::NativeToUtf8(abs.substr(start), utf8);
  return utf8;
}

}  // namespace

std::string WindowsNameProblem(const std::string& part) {
  if (part.empty()) return "an empty name";
  for (unsigned char c : part) {
    if (c < 0x20 || c == 0x7F) return "a control character in its name";
    if (c == '\\') return "a backslash in its name (the package's separator)";
    if (std::string("<>:\"|?*").find(static_cast<char>(c)) != std::string::npos)
      return std::string("a '") + static_cast<char>(c) + "' in its name, which Windows does not allow";
  }
  if (part.back() == '.' || part.back() == ' ') return "a name ending in a dot or a space, which Windows drops";
  std::string stem = AsciiLower(part.substr(0, part.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  const bool device = stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" ||
                      (stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
                       stem[3] >= '1' && stem[3] <= '9');
  if (device) return "a device name on Windows (" + part + ")";
  return std::string();
}

std::string EncodeFolderText(const std::string& typed, unsigned codePage, bool isDefault, const char* option) {
  std::string utf8;
  if (!os::NativeToUtf8(typed, utf8)) throw EUsage(std::string(option) + ": not valid text: " + DisplayNative(typed));
  std::replace(utf8.begin(), utf8.end(), '/', '\\');
  while (utf8.size() > 1 && utf8.back() == '\\' && !(utf8.size() == 2 && utf8[0] == '\\')) utf8.pop_back();
  if (!IsAbsoluteWindowsFolder(utf8))
    throw EUsage(std::string(option) + " must be an absolute Windows folder such as C:\\Data, not \"" + utf8 + "\"");
  if (isDefault && utf8.find(';') != std::string::npos)
    throw EUsage(std::string(option) + " cannot hold a ';' (it ends the default folder): \"" + utf8 + "\"");
  for (unsigned char c : utf8)
    if (c < 0x20) throw EUsage(std::string(option) + " holds a control character");
  std::string bytes;
  if (!os::EncodeFromUtf8(utf8, codePage, bytes))
    throw EUsage(std::string(option) + " \"" + utf8 + "\" cannot be written in code page " + std::to_string(codePage));
  return bytes;
}

TPackPlan PlanPack(const TPackOptions& o) {
  TPackPlan plan;
  std::string probe;
  if (!os::EncodeFromUtf8("A", o.codePage, probe))
    throw EUsage("code page " + std::to_string(o.codePage) + " is not available on this system");

  const std::string folderDisplay = DisplayNative(o.folder);
  if (o.haveBaseDir) {
    plan.baseDir = EncodeFolderText(o.baseDir, o.codePage, false, "--base-dir");
  } else {
    const std::string name = FolderName(o.folder);
    if (name.empty())
      throw EUsage("cannot name a packing base folder after " + folderDisplay + "; give --base-dir");
    plan.baseDir = EncodeFolderText("C:\\" + name, o.codePage, false, "the packing base folder");
  }
  plan.defaultDir = o.haveDefaultDir ? EncodeFolderText(o.defaultDir, o.codePage, true, "--default-dir")
                    : o.haveBaseDir  ? plan.baseDir
                                     : EncodeFolderText("C:\\" + FolderName(o.folder), o.codePage, true,
                                                        "the default folder");
  if (!o.haveDefaultDir && plan.defaultDir.find(';') != std::string::npos)
    throw EUsage("the default folder cannot hold a ';'; give --default-dir");
  plan.folderText = plan.defaultDir + ";" + plan.baseDir;
  if (plan.folderText.size() > static_cast<size_t>(vondrel::kMaxTextBytes))
    throw EUsage("the default and base folders are too long for a package");

  std::vector<os::TTreeItem> items;
  try {
    items = os::WalkTree(o.folder);
  } catch (const std::exception& e) {
    throw EFailure(DescribeError(e, folderDisplay));
  }

  // Folders with nothing below them do not come back from a package.
  std::map<std::string, bool> folderHasChild;
  for (const auto& it : items) {
    if (it.kind == os::TTreeKind::Folder) folderHasChild.emplace(it.relative, false);
  }
  for (const auto& it : items) {
    if (it.kind != os::TTreeKind::File && it.kind != os::TTreeKind::Folder) continue;
    const size_t slash = it.relative.rfind('/');
    if (slash != std::string::npos) folderHasChild[it.relative.substr(0, slash)] = true;
  }

  struct Sorted {
    std::vector<std::string> key;  // UTF-8 parts
    const os::TTreeItem* item;
  };
  std::vector<Sorted> files;
  const TCodePageScope scope(o.codePage);
  for (const auto& it : items) {
    const std::string display = DisplayNative(it.relative);
    const std::string where = folderDisplay + "/" + display;
    switch (it.kind) {
      case os::TTreeKind::Folder:
        if (!folderHasChild[it.relative])
          plan.warnings.push_back(where + ": empty folder cannot be packed (packages hold files only)");
        continue;
      case os::TTreeKind::Skipped:
        plan.warnings.push_back(where + ": skipped, " + it.note);
        continue;
      case os::TTreeKind::BadName:
        plan.problems.push_back(where + ": " + it.note);
        continue;
      case os::TTreeKind::File:
        break;
    }
    std::string utf8;
    if (!os::NativeToUtf8(it.relative, utf8)) {
      plan.problems.push_back(where + ": the name is not valid UTF-8");
      continue;
    }
    files.push_back({SplitSlash(utf8), &it});
  }
  std::sort(files.begin(), files.end(), [](const Sorted& a, const Sorted& b) { return a.key < b.key; });

  // A package written into the folder it packs must not swallow its last version.
  const bool foldCase = WindowsPaths();
  const auto samePath = [foldCase](const std::string& a, const std::string& b) {
    return foldCase ? AsciiLower(a) == AsciiLower(b) : a == b;
  };
  const std::string outputPath = os::AbsolutePath(o.output);

  std::map<std::string, std::string> seenLower;
  for (const auto& f : files) {
    TPackFile pf;
    std::string utf8;
    for (const auto& part : f.key) utf8 += (utf8.empty() ? "" : "/") + part;
    pf.display = utf8;
    const std::string where = folderDisplay + "/" + utf8;
    std::string stored = plan.baseDir, problem;
    for (const auto& part : f.key) {
      problem = WindowsNameProblem(part);
      if (!problem.empty()) {
        problem = "has " + problem;
        break;
      }
      std::string bytes;
      if (!os::EncodeFromUtf8(part, o.codePage, bytes)) {
        problem = "the name \"" + part + "\" cannot be written in code page " + std::to_string(o.codePage);
        break;
      }
      stored += "\\" + bytes;
    }
    if (problem.empty() && stored.size() > static_cast<size_t>(vondrel::kMaxTextBytes))
      problem = "the stored name would be longer than the " + std::to_string(vondrel::kMaxTextBytes) +
                " bytes an extractor reads";
    // What the extractors will accept, checked where the code page is the one they split with.
    std::string relative;
    if (problem.empty() && os::CodePage() == o.codePage) {
      const std::string why = vondrel::CheckStoredName(stored, plan.baseDir, relative);
      if (!why.empty()) problem = "would be refused by the extractor: " + why;
    }
    if (!problem.empty()) {
      plan.problems.push_back(where + ": " + problem);
      continue;
    }
    pf.source = o.folder;
    if (!pf.source.empty() && !os::IsPathSeparator(pf.source, pf.source.size() - 1)) pf.source += os::kPathSep;
    std::string rel = f.item->relative;
    for (auto& c : rel)
      if (c == '/') c = os::kPathSep;
    pf.source += rel;
    if (samePath(os::AbsolutePath(pf.source), outputPath)) {
      plan.warnings.push_back(where + ": skipped, it is the package being written");
      continue;
    }
    const auto seen = seenLower.emplace(AsciiLower(utf8), utf8);
    if (!seen.second)
      plan.warnings.push_back(where + ": differs from " + folderDisplay + "/" + seen.first->second +
                              " only in letter case; Windows keeps one of them");
    pf.stored = std::move(stored);
    pf.size = f.item->size;
    plan.files.push_back(std::move(pf));
  }
  return plan;
}

}  // namespace cli
