// Command-line options: "--name VALUE", "--name=VALUE", "-n VALUE", "-nVALUE",
// flags without a value, "--" ending the options. Anything wrong is EUsage.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cli {

struct TOptionDef {
  std::string longName;  // without the dashes
  char shortName;        // 0 for none
  bool takesValue;
};

struct TParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // by long name
  std::set<std::string> flags;                // by long name

  bool Has(const std::string& name) const { return values.count(name) || flags.count(name); }
  std::string Get(const std::string& name, const std::string& fallback = std::string()) const;
};

TParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<TOptionDef>& defs);

// A code page number, 1 to 65535.
unsigned ParseCodePage(const std::string& text);

}  // namespace cli
