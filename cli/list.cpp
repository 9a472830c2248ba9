#include "cli/list.h"

#include <cstdio>

#include "cli/errors.h"
#include "cli/package_view.h"
#include "cli/text.h"

namespace cli {

namespace {
std::string PadLeft(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
}  // namespace

void List(const TListOptions& o, TConsole& console) {
  const TPackageView view = OpenPackage(o.package, !o.json);
  const vondrel::TExtractor& ex = *view.extractor;
  std::string text;
  if (o.json) {
    text = "{\n";
    text += "  \"default_dir\": " + JsonString(DisplayStored(ex.FDestDir, o.codePage, true)) + ",\n";
    text += "  \"base_dir\": " + JsonString(DisplayStored(ex.FBaseDir, o.codePage, true)) + ",\n";
    text += "  \"count\": " + std::to_string(view.entries.size()) + ",\n";
    text += std::string("  \"signature\": ") + (view.signature ? "true" : "false") + ",\n";
    text += "  \"entries\": [";
    for (size_t i = 0; i < view.entries.size(); ++i) {
      const auto& e = view.entries[i];
      text += i ? ",\n    " : "\n    ";
      text += "{\"name\": " + JsonString(DisplayStored(e.name, o.codePage, true)) + ", \"name_hex\": \"" +
              Hex(e.name) + "\", \"compressed\": " + std::to_string(e.compressed) + "}";
    }
    text += view.entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
  } else {
    uint64_t total = 0;
    for (const auto& e : view.entries) total += static_cast<uint64_t>(e.compressed);
    text += "Default folder: " + DisplayStored(ex.FDestDir, o.codePage) + "\n";
    text += "Base folder:    " + DisplayStored(ex.FBaseDir, o.codePage) + "\n";
    text += "Entries:        " + std::to_string(view.entries.size()) + " (" + FormatSize(total) + " compressed)\n";
    if (!view.entries.empty()) text += "  Compressed  Name\n";
    for (const auto& e : view.entries)
      text += PadLeft(std::to_string(e.compressed), 12) + "  " + DisplayStored(e.name, o.codePage) + "\n";
  }
  console.Out(text);
  if (!view.signature)
    throw EFailure(DisplayNative(o.package) + ": not a Vondrel package (its last four bytes are not the package signature)");
}

}  // namespace cli
