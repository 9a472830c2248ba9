#include "cli/progress.h"

#include "cli/text.h"

namespace cli {

TProgressBar::TProgressBar(TConsole& console, bool enabled, uint64_t totalFiles, uint64_t totalBytes)
    : console_(console), enabled_(enabled), totalFiles_(totalFiles), totalBytes_(totalBytes) {}

TProgressBar::~TProgressBar() { Clear(); }

void TProgressBar::Update(uint64_t files, uint64_t bytes, const std::string& label) {
  files_ = files;
  bytes_ = bytes;
  label_ = label;
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && files < totalFiles_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  Draw();
}

void TProgressBar::Clear() {
  if (!enabled_ || !shown_) return;
  const size_t width = static_cast<size_t>(console_.ErrWidth() > 1 ? console_.ErrWidth() - 1 : 79);
  console_.Err("\r" + std::string(width, ' ') + "\r");
  shown_ = false;
}

void TProgressBar::Redraw() {
  if (enabled_ && !shown_ && files_ > 0) Draw();
}

void TProgressBar::Draw() {
  const size_t width = static_cast<size_t>(console_.ErrWidth() > 20 ? console_.ErrWidth() - 1 : 79);
  const size_t barCols = 24;
  const double part = totalBytes_ ? static_cast<double>(bytes_) / static_cast<double>(totalBytes_)
                      : totalFiles_ ? static_cast<double>(files_) / static_cast<double>(totalFiles_) : 1.0;
  const size_t filled = static_cast<size_t>(part * barCols + 0.5) > barCols ? barCols
                        : static_cast<size_t>(part * barCols + 0.5);
  std::string line = "[" + std::string(filled, '#') + std::string(barCols - filled, '-') + "] " +
                     std::to_string(files_) + "/" + std::to_string(totalFiles_) + " files  " +
                     FormatSize(bytes_) + "/" + FormatSize(totalBytes_);
  const size_t used = DisplayWidth(line);
  if (used + 3 < width && !label_.empty()) line += "  " + FitLeft(label_, width - used - 2);
  const size_t pad = width > DisplayWidth(line) ? width - DisplayWidth(line) : 0;
  console_.Err("\r" + line + std::string(pad, ' '));
  shown_ = true;
}

}  // namespace cli
