// Drives a running vondrel-sfx window from outside, as a person would: finds
// its controls and message boxes, clicks, types, answers, and takes pictures.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace gui {

// Control ids of the extractor window: 100 + the control's place in the
// window's table.
enum ControlId {
  kLblProg = 100, kLblTitle, kLblTo, kBtnBrow, kGgExtract, kEdtDir, kCbOverWrite, kBtnUn, kBtnAbout,
  kBtnHelp, kBtnClose, kProgressBar1, kChkCurDir, kPnlMsg, kLabel1, kLabel2, kLabel3
};

// Polls cond until it holds or about 20 s have passed.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 20000);

std::wstring Widen(const std::string& bytes, unsigned codePage);
std::string Narrow(const std::wstring& text, unsigned codePage);
// A Unix path (as CMake gives it) as a Windows path under Wine.
std::string WinPath(const std::string& path);

// A message box (or any dialog) of the program.
struct Box {
  HWND hwnd = nullptr;
  std::wstring caption, text;
  bool ok = false, yes = false, no = false, cancel = false;  // the buttons it has
  std::wstring icon;  // "stop", "information", "question", "warning" or "" (none)
  HWND owner = nullptr;
};

class SfxProcess {
 public:
  // Starts exe; showCommand < 0 leaves the show state to the system.
  explicit SfxProcess(const std::wstring& exe, int showCommand = -1);
  ~SfxProcess();  // ends the program if it still runs
  SfxProcess(const SfxProcess&) = delete;
  SfxProcess& operator=(const SfxProcess&) = delete;

  DWORD Pid() const { return pi_.dwProcessId; }
  // The main window once it is shown (nullptr on timeout).
  HWND WaitMainWindow();
  HWND Main() const { return main_; }
  HWND Control(int id) const;  // labels of the panel included
  HWND AppWindow() const;      // the owner of the main window

  // The next visible dialog of the program other than `except` (nullptr on timeout).
  HWND WaitDialog(const std::vector<HWND>& except = {});
  Box WaitBox(const std::vector<HWND>& except = {});
  std::vector<HWND> Dialogs() const;
  void Answer(const Box& box, int id);  // presses the button id of the box

  void Click(int id);                    // posts a click; never waits for its handler
  void SetText(int id, const std::wstring& text);
  std::wstring Text(int id) const;
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
  bool Visible(int id) const { return IsWindowVisible(Control(id)) != FALSE; }
  bool Checked(int id) const;
  int ProgressPos(int id) const;
  int ProgressMax(int id) const;
  HWND Focus() const;
  void Key(HWND to, UINT msg, WPARAM key);

  bool Running() const;
  // Exit code once the program has ended; STILL_ACTIVE on timeout.
  DWORD WaitExit(int timeoutMs = 20000);

 private:
  PROCESS_INFORMATION pi_ = {};
  HWND main_ = nullptr;
};

Box ReadBox(HWND box);
// The text a window shows, asked of its owner (edit boxes keep theirs).
std::wstring WindowText(HWND hwnd);
// Rectangle of child relative to its parent's client area.
RECT ChildRect(HWND child);

// Writes the screen area of hwnd (window rectangle) as a PNG file.
bool SaveScreenshot(HWND hwnd, const std::string& pngPath);

}  // namespace gui
