// A one-line progress bar on stderr (files and bytes), redrawn in place, only
// when stderr is a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "cli/console.h"

namespace cli {

class TProgressBar {
 public:
  TProgressBar(TConsole& console, bool enabled, uint64_t totalFiles, uint64_t totalBytes);
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  // Redraws at most a few times a second, and always for the last file.
  void Update(uint64_t files, uint64_t bytes, const std::string& label);
  // Takes the bar off the line so that other text can be written.
  void Clear();
  // Draws the bar again after Clear.
  void Redraw();
  bool Enabled() const { return enabled_; }

 private:
  void Draw();
  TConsole& console_;
  bool enabled_;
  bool shown_ = false;
  uint64_t totalFiles_, totalBytes_;
  uint64_t files_ = 0, bytes_ = 0;
  std::string label_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace cli
