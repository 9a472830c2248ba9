// A top-level window built from its stored description: frame, font and the
// controls of its table. It dispatches the controls' events to the handlers
// the table names, inside the error boundary, and does the keyboard work of a
// dialog: Tab order, Enter for the default button, Alt plus an underlined
// letter, Escape ignored.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/form_desc.h"

namespace vondrel::ui {

class TForm {
 public:
  TForm() = default;
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Builds the window and its controls from Description(). Throws when the
  // system refuses a window.
  void Create(HWND owner);
  // Runs FormCreate; an error is reported and the window goes on.
  void DoCreate();
  // Runs FormDestroy, then destroys the window with its controls.
  void Destroy();

  HWND Handle() const { return handle_; }
  void Show(int showCommand);
  // Asks the application to end (the main window is not destroyed here).
  void Close();
  TControl* FindControl(HWND handle) const;

 protected:
  virtual TFormDesc Description() = 0;
  virtual void FormCreate() {}
  virtual void FormDestroy() {}

 private:
  friend LRESULT CALLBACK ControlKeyProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void BuildControl(size_t index);
  void OnCommand(HWND from, int code);
  LRESULT OnControlColor(HDC dc, HWND from);
  // Keyboard; each returns true when it used the key.
  bool OnKeyDown(WPARAM key);
  bool OnDialogChar(wchar_t letter);
  void SelectNext(bool backward);
  void FocusControl(TControl* control);
  void PressDefault();
  void UpdateDefaultLook();
  std::vector<TControl*> TabCycle() const;

  TFormDesc desc_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HFONT linkFont_ = nullptr;
  std::vector<std::unique_ptr<TControl>> controls_;  // in table order
  HWND savedFocus_ = nullptr;
  bool activated_ = false;
};

}  // namespace vondrel::ui
