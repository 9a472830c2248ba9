// The extraction run's message boxes on a terminal. The overwrite question is
// asked on stderr and answered from stdin; "always" and "never" answer it
// without asking.
#pragma once
#include <functional>
#include <string>

#include "cli/console.h"
#include "os/os.h"

namespace cli {

enum class TOverwriteMode { Ask, Always, Never };

class TTerminalBoxes : public os::MessageBoxes {
 public:
  // nameToUtf8 shows the file name inside the question (the target's bytes).
  TTerminalBoxes(TConsole& console, TOverwriteMode mode, std::function<std::string(const std::string&)> nameToUtf8);
  int Show(const std::string& text, const std::string& caption, unsigned flags) override;

  // Called before a question is printed (the progress bar clears itself) and
  // after it is answered.
  std::function<void()> beforeAsk, afterAsk;
  TOverwriteMode Mode() const { return mode_; }

  // The box text as UTF-8: the program's own words are code page 936, the
  // file name inside the overwrite question is the target's bytes.
  std::string TextToUtf8(const std::string& text) const;

 private:
  TConsole& console_;
  TOverwriteMode mode_;
  std::function<std::string(const std::string&)> nameToUtf8_;
};

}  // namespace cli
