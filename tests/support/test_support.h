// Shared test helpers: scratch folders, file I/O, scripted message boxes.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "os/os.h"

namespace testkit {

// A fresh empty folder below the system temp folder, removed with all it holds
// when the object goes. Path() has no trailing separator.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  // Path() + separator + relative (relative uses '/' or '\\'; both work).
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);            // throws on failure
void WriteFile(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
// Every file and folder below root, relative, '/'-separated, sorted.
std::vector<std::string> ListTree(const std::string& root);

// Message boxes answered from a script; records every box shown.
struct ShownBox {
  std::string text, caption;
  unsigned flags;
};
class ScriptedBoxes : public os::MessageBoxes {
 public:
  std::deque<int> answers;        // popped for Yes/No boxes; kIdNo when empty
  std::vector<ShownBox> shown;
  int Show(const std::string& text, const std::string& caption, unsigned flags) override;
};

}  // namespace testkit
