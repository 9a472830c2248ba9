#include "cli/term_boxes.h"

#include "cli/text.h"
#include "engine/messages.h"
#include "util/text.h"

namespace cli {

TTerminalBoxes::TTerminalBoxes(TConsole& console, TOverwriteMode mode,
                               std::function<std::string(const std::string&)> nameToUtf8)
    : console_(console), mode_(mode), nameToUtf8_(std::move(nameToUtf8)) {}

std::string TTerminalBoxes::TextToUtf8(const std::string& text) const {
  const std::string before = vondrel::kMsgExistsBefore, after = vondrel::kMsgExistsAfter;
  if (text.size() >= before.size() + after.size() && text.compare(0, before.size(), before) == 0 &&
      text.compare(text.size() - after.size(), after.size(), after) == 0) {
    const std::string name = text.substr(before.size(), text.size() - before.size() - after.size());
    return DisplayStored(before, 936) + nameToUtf8_(name) + DisplayStored(after, 936);
  }
  return DisplayStored(text, 936);
}

int TTerminalBoxes::Show(const std::string& text, const std::string& /*caption*/, unsigned flags) {
  if ((flags & 0x0F) != os::kMbYesNo) {
    console_.Err(TextToUtf8(text) + "\n");
    return os::kIdOk;
  }
  if (mode_ == TOverwriteMode::Always) return os::kIdYes;
  if (mode_ == TOverwriteMode::Never) return os::kIdNo;
  if (beforeAsk) beforeAsk();
  int answer = os::kIdNo;
  for (;;) {
    console_.Err(TextToUtf8(text) + " [y]es, [n]o, [a]ll, [s]kip all: ");
    std::string line;
    if (!console_.ReadLine(line)) {
      // No more answers: keep this file and every later one.
      console_.Err("\n");
      mode_ = TOverwriteMode::Never;
      break;
    }
    const std::string a = AsciiLower(vondrel::Trim(line));
    if (a == "y" || a == "yes") {
      answer = os::kIdYes;
      break;
    }
    if (a == "n" || a == "no") break;
    if (a == "a" || a == "all") {
      mode_ = TOverwriteMode::Always;
      answer = os::kIdYes;
      break;
    }
    if (a == "s" || a == "skip") {
      mode_ = TOverwriteMode::Never;
      break;
    }
  }
  if (afterAsk) afterAsk();
  return answer;
}

}  // namespace cli
