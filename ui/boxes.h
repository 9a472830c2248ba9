// The message boxes of an extraction run, shown for real: no owner window, so
// the main window stays usable while one is up.
#pragma once
#include <string>

#include "os/os.h"
#include "util/wide_string.h"

namespace vondrel::ui {

class TWindowBoxes : public os::MessageBoxes {
 public:
  int Show(const std::string& text, const std::string& caption, unsigned flags) override;
};

// A run's text for the screen: its fixed parts are code page 936; the file
// name inside the overwrite question is in the ANSI code page.
vondrel::WString RunText(const std::string& text);

}  // namespace vondrel::ui
