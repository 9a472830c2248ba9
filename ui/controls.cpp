#include "ui/controls.h"

#include <commctrl.h>

#include <vector>

#include "ui/wide.h"
#include "util/errors.h"
#include "util/wide_string.h"

namespace vondrel::ui {

TControl::TControl(const TControlDesc& desc, HWND handle) : desc_(desc), handle_(handle) {}

bool TControl::Visible() const { return IsWindowVisible(handle_) != FALSE; }

void TControl::SetVisible(bool visible) {
  if (visible == ((GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0)) return;
  ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }

void TControl::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  // A control that loses the focus by being disabled hands it to the window,
  // which passes it on to the next control in the tab order.
  bool hadFocus = GetFocus() == handle_;
  EnableWindow(handle_, enabled ? TRUE : FALSE);
  if (hadFocus && !enabled) SendMessageW(GetAncestor(handle_, GA_ROOT), WM_NEXTDLGCTL, 0, FALSE);
}

vondrel::WString TControl::Caption() const {
  int n = GetWindowTextLengthW(handle_);
  std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(handle_, buf.data(), n + 1);
  return vondrel::WString(buf.data());
}

void TControl::SetCaption(const vondrel::WString& caption) { SetWindowTextW(handle_, caption.c_str()); }

bool TControl::CanFocus() const {
  switch (desc_.kind) {
    case TControlKind::Button:
    case TControlKind::Edit:
    case TControlKind::CheckBox:
      return Visible() && Enabled();
    default:
      return false;
  }
}

void TLabel::SetCaption(const vondrel::WString& caption) {
  if (caption == Caption()) return;
  TControl::SetCaption(caption);
  AdjustSize();
}

void TLabel::SetCaptionBytes(const std::string& ansi) { SetCaption(FromAnsi(ansi)); }

void TLabel::AdjustSize() {
  if (!(desc_.options & kAutoSize)) return;
  HDC dc = GetDC(handle_);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0)));
  vondrel::WString text = Caption();
  RECT r = {0, 0, 0, 0};
  UINT format = DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | ((desc_.options & kNoPrefix) ? DT_NOPREFIX : 0);
  DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, format);
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TButton::SetDefaultLook(bool isDefault) {
  LONG style = GetWindowLongW(handle_, GWL_STYLE);
  LONG type = style & BS_TYPEMASK;
  LONG want = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (type == want) return;
  SendMessageW(handle_, BM_SETSTYLE, static_cast<WPARAM>(want), TRUE);
}

std::string TEdit::Text() const {
  std::string out;
  ToAnsi(Caption(), out);  // characters the code page lacks become '?', and no file has such a name
  return out;
}

void TEdit::SetText(const std::string& ansi) {
  vondrel::WString text = FromAnsi(ansi);
  if (text == Caption()) return;
  SetWindowTextW(handle_, text.c_str());
}

bool TCheckBox::Checked() const { return SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TProgressBar::SetRange(int32_t min, int32_t max) {
  if (max < min) throw EError("Progress bar maximum below its minimum");
  SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

void TProgressBar::SetPosition(int32_t position) {
  SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int32_t TProgressBar::Position() const {
  return static_cast<int32_t>(SendMessageW(handle_, PBM_GETPOS, 0, 0));
}

}  // namespace vondrel::ui
