#include "cli/args.h"

#include "cli/errors.h"
#include "cli/text.h"

namespace cli {

std::string TParsedArgs::Get(const std::string& name, const std::string& fallback) const {
  const auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

namespace {
const TOptionDef* FindLong(const std::vector<TOptionDef>& defs, const std::string& name) {
  for (const auto& s : defs)
    if (s.longName == name) return &s;
  return nullptr;
}
const TOptionDef* FindShort(const std::vector<TOptionDef>& defs, char c) {
  for (const auto& s : defs)
    if (s.shortName && s.shortName == c) return &s;
  return nullptr;
}
}  // namespace

TParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<TOptionDef>& defs) {
  TParsedArgs parsed;
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsDone || a.size() < 2 || a[0] != '-') {
      parsed.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    const TOptionDef* def = nullptr;
    std::string value;
    bool attached = false;
    std::string shown;
    if (a[1] == '-') {
      const size_t eq = a.find('=');
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      def = FindLong(defs, name);
      shown = "--" + name;
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        attached = true;
      }
    } else {
      def = FindShort(defs, a[1]);
      shown = a.substr(0, 2);
      if (a.size() > 2) {
        value = a.substr(2);
        attached = true;
      }
    }
    if (!def) throw EUsage("unknown option " + DisplayNative(shown));
    if (!def->takesValue) {
      if (attached) throw EUsage("option " + shown + " takes no value");
      parsed.flags.insert(def->longName);
      continue;
    }
    if (!attached) {
      if (i + 1 >= args.size()) throw EUsage("option " + shown + " needs a value");
      value = args[++i];
    }
    if (parsed.values.count(def->longName)) throw EUsage("option " + shown + " is given twice");
    parsed.values[def->longName] = value;
  }
  return parsed;
}

unsigned ParseCodePage(const std::string& text) {
  unsigned long v = 0;
  bool ok = !text.empty() && text.size() <= 5;
  for (char c : text) {
    if (c < '0' || c > '9') ok = false;
    else v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (!ok || v == 0 || v > 65535) throw EUsage("not a code page number: " + DisplayNative(text));
  return static_cast<unsigned>(v);
}

}  // namespace cli
