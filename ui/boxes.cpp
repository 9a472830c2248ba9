#include "ui/boxes.h"

#include <windows.h>

#include "ui/texts.h"
#include "ui/wide.h"
#include "util/wide_string.h"

namespace vondrel::ui {

vondrel::WString RunText(const std::string& text) {
  const std::string prefix = kAskPrefix, suffix = kAskSuffix;
  if (text.size() >= prefix.size() + suffix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
    std::string name = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return FromGbk(prefix) + FromAnsi(name) + FromGbk(suffix);
  }
  return FromGbk(text);
}

int TWindowBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
  return MessageBoxW(nullptr, RunText(text).c_str(), FromGbk(caption).c_str(), flags);
}

}  // namespace vondrel::ui
