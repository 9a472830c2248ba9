#include "ui/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <exception>

#include "ui/app.h"
#include "ui/dpi.h"
#include "ui/wide.h"
#include "util/errors.h"
#include "util/wide_string.h"
#include "ui/system_dlls.h"

namespace vondrel::ui {

namespace {

constexpr int kFirstControlId = 100;  // control i of the table has id 100 + i
constexpr wchar_t kPanelClass[] = L"TPanel";
constexpr UINT_PTR kKeySubclassId = 1;

// A panel only holds its labels: it hands their notifications and colour
// questions to the window that handles them.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void RegisterClassOnce(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw EError("Cannot register window class");
}

// The letter after a single '&', or 0.
wchar_t AcceleratorOf(const vondrel::WString& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    return caption[i + 1];
  }
  return 0;
}

void PostClick(HWND form, TControl* control) {
  PostMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control->Handle()), BN_CLICKED),
               reinterpret_cast<LPARAM>(control->Handle()));
}

}  // namespace

// Keyboard of the focusable controls, and the link's hand pointer. Works in
// every message loop, the message boxes' own included.
LRESULT CALLBACK ControlKeyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* form = reinterpret_cast<TForm*>(data);
  TControl* control = form->FindControl(hwnd);
  try {
    switch (msg) {
      case WM_KEYDOWN:
        if (form->OnKeyDown(wp)) return 0;
        break;
      case WM_CHAR:
        if (wp == L'\t' || wp == L'\r' || wp == 0x1B) return 0;  // handled as keys
        // Outside the folder box a plain letter works like Alt plus the letter.
        if (control && control->Kind() != TControlKind::Edit && form->OnDialogChar(static_cast<wchar_t>(wp)))
          return 0;
        break;
      case WM_SYSCHAR:
        if (form->OnDialogChar(static_cast<wchar_t>(wp))) return 0;
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        LRESULT r = sys::DefSubclassProc(hwnd, msg, wp, lp);
        form->UpdateDefaultLook();
        return r;
      }
      case WM_SETCURSOR:
        if (control && (control->Desc().options & kLink)) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      case WM_NCDESTROY:
        sys::RemoveWindowSubclass(hwnd, ControlKeyProc, kKeySubclassId);
        break;
    }
  } catch (...) {
    Application->HandleException(std::current_exception());
    return 0;
  }
  return sys::DefSubclassProc(hwnd, msg, wp, lp);
}

TForm::~TForm() {
  if (handle_) DestroyWindow(handle_);
  controls_.clear();
  if (font_) DeleteObject(font_);
  if (linkFont_) DeleteObject(linkFont_);
}

void TForm::Create(HWND owner) {
  desc_ = Description();
  RegisterClassOnce(desc_.className.c_str(), &TForm::WndProc);
  RegisterClassOnce(kPanelClass, PanelProc);

  auto makeFont = [this](bool underline) {
    return CreateFontW(-Scale(desc_.fontHeight), 0, 0, 0, FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                       static_cast<BYTE>(desc_.fontCharset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, desc_.fontFace.c_str());
  };
  font_ = makeFont(false);
  linkFont_ = makeFont(true);

  // Fixed dialog frame: caption with system menu and close box, no icon.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
  RECT r = {0, 0, Scale(desc_.clientWidth), Scale(desc_.clientHeight)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;

  handle_ = CreateWindowExW(exStyle, desc_.className.c_str(), FromGbk(desc_.caption).c_str(), style, left, top,
                            width, height, owner, nullptr, GetModuleHandleW(nullptr), this);
  if (!handle_) throw EError("Cannot create the main window");

  if (HMENU menu = GetSystemMenu(handle_, FALSE)) {
    for (UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(menu, item, MF_BYCOMMAND);
  }
  controls_.reserve(desc_.controls.size());
  for (size_t i = 0; i < desc_.controls.size(); ++i) BuildControl(i);
  UpdateDefaultLook();
}

void TForm::BuildControl(size_t index) {
  const TControlDesc& d = desc_.controls[index];
  HWND parent = d.parent < 0 ? handle_ : controls_.at(static_cast<size_t>(d.parent))->Handle();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  if (!(d.options & kHidden)) style |= WS_VISIBLE;
  if (d.options & kDisabled) style |= WS_DISABLED;
  const wchar_t* cls = L"Static";
  switch (d.kind) {
    case TControlKind::Label:
      // A centred label keeps to one line, however long its text.
      style |= (d.options & kCentered) ? (SS_CENTER | SS_CENTERIMAGE) : SS_LEFTNOWORDWRAP;
      if (d.options & kNoPrefix) style |= SS_NOPREFIX;
      if (d.options & kLink) style |= SS_NOTIFY;
      break;
    case TControlKind::Button:
      cls = L"Button";
      style |= WS_TABSTOP | ((d.options & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
    case TControlKind::Edit:
      cls = L"Edit";
      style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case TControlKind::CheckBox:
      cls = L"Button";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case TControlKind::ProgressBar:
      cls = PROGRESS_CLASSW;
      break;
    case TControlKind::Panel:
      cls = kPanelClass;
      exStyle |= WS_EX_CONTROLPARENT;
      break;
  }
  HWND h = CreateWindowExW(exStyle, cls, FromGbk(d.caption).c_str(), style, Scale(d.left), Scale(d.top),
                           Scale(d.width), Scale(d.height), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!h) throw EError("Cannot create control " + d.name);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>((d.options & kLink) ? linkFont_ : font_), FALSE);

  std::unique_ptr<TControl> control;
  switch (d.kind) {
    case TControlKind::Label: {
      auto label = std::make_unique<TLabel>(d, h);
      label->AdjustSize();
      control = std::move(label);
      break;
    }
    case TControlKind::Button:
      control = std::make_unique<TButton>(d, h);
      break;
    case TControlKind::Edit:
      control = std::make_unique<TEdit>(d, h);
      break;
    case TControlKind::CheckBox: {
      auto box = std::make_unique<TCheckBox>(d, h);
      if (d.options & kChecked) box->SetChecked(true);
      control = std::move(box);
      break;
    }
    case TControlKind::ProgressBar: {
      auto bar = std::make_unique<TProgressBar>(d, h);
      bar->SetRange(0, 100);
      bar->SetPosition(0);
      control = std::move(bar);
      break;
    }
    case TControlKind::Panel:
      control = std::make_unique<TPanel>(d, h);
      break;
  }
  // A control built later lies above the ones built before it.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  bool focusable = d.kind == TControlKind::Button || d.kind == TControlKind::Edit ||
                   d.kind == TControlKind::CheckBox;
  if (focusable || (d.options & kLink))
    sys::SetWindowSubclass(h, ControlKeyProc, kKeySubclassId, reinterpret_cast<DWORD_PTR>(this));
  if (d.bind) d.bind(control.get());
  controls_.push_back(std::move(control));
}

void TForm::DoCreate() {
  try {
    FormCreate();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void TForm::Destroy() {
  try {
    FormDestroy();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
  if (handle_) {
    HWND h = handle_;
    handle_ = nullptr;
    DestroyWindow(h);
  }
  controls_.clear();
}

void TForm::Show(int showCommand) {
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
}

void TForm::Close() { Application->Terminate(); }

TControl* TForm::FindControl(HWND handle) const {
  if (!handle) return nullptr;
  for (const auto& c : controls_)
    if (c->Handle() == handle) return c.get();
  return nullptr;
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->handle_) return DefWindowProcW(hwnd, msg, wp, lp);
  // The error boundary: whoever dispatched this message carries on.
  try {
    return self->HandleMessage(msg, wp, lp);
  } catch (...) {
    Application->HandleException(std::current_exception());
    return 0;
  }
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (lp) OnCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnControlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CLOSE:
      Close();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (FindControl(focus)) savedFocus_ = focus;
      } else if (!HIWORD(wp)) {
        // First activation: the first control of the tab order; later ones:
        // the control that had the focus.
        TControl* target = activated_ ? FindControl(savedFocus_) : nullptr;
        activated_ = true;
        if (target && target->CanFocus()) {
          SetFocus(target->Handle());
        } else {
          savedFocus_ = nullptr;
          SelectNext(false);
        }
      }
      return 0;
    case WM_NEXTDLGCTL:
      SelectNext(wp != 0);
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(wp)) return 0;
      break;
    case WM_CHAR:
      if (wp == L'\t' || wp == L'\r' || wp == 0x1B) return 0;
      if (OnDialogChar(static_cast<wchar_t>(wp))) return 0;
      break;
    case WM_SYSCHAR:
      if (OnDialogChar(static_cast<wchar_t>(wp))) return 0;
      break;
  }
  return DefWindowProcW(handle_, msg, wp, lp);
}

void TForm::OnCommand(HWND from, int code) {
  TControl* c = FindControl(from);
  if (!c || !c->Desc().onEvent) return;
  switch (c->Kind()) {
    case TControlKind::Button:
    case TControlKind::CheckBox:
      // Clicks reach here posted too (Enter, accelerators): a control
      // disabled meanwhile does nothing.
      if (code == BN_CLICKED && c->Enabled()) c->Desc().onEvent(c);
      break;
    case TControlKind::Edit:
      if (code == EN_CHANGE) c->Desc().onEvent(c);
      break;
    case TControlKind::Label:
      if (code == STN_CLICKED) c->Desc().onEvent(c);
      break;
    default:
      break;
  }
}

LRESULT TForm::OnControlColor(HDC dc, HWND from) {
  TControl* c = FindControl(from);
  unsigned options = c ? c->Desc().options : 0;
  SetTextColor(dc, (options & kLink) ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  if (options & kTransparent) SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool TForm::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
      SelectNext(GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_RETURN:
      PressDefault();
      return true;
    case VK_ESCAPE:
      return true;  // no button answers Escape
    default:
      return false;
  }
}

bool TForm::OnDialogChar(wchar_t letter) {
  const wchar_t wanted = static_cast<wchar_t>(std::towupper(letter));
  if (!wanted) return false;
  // In building order: the first control that carries the letter and can act
  // on it takes it.
  for (const auto& c : controls_) {
    if ((c->Desc().options & kNoPrefix) || !c->Visible() || !c->Enabled()) continue;
    wchar_t accel = AcceleratorOf(c->Caption());
    if (!accel || static_cast<wchar_t>(std::towupper(accel)) != wanted) continue;
    switch (c->Kind()) {
      case TControlKind::Button:
        PostClick(handle_, c.get());
        return true;
      case TControlKind::CheckBox: {
        FocusControl(c.get());
        auto* box = static_cast<TCheckBox*>(c.get());
        box->SetChecked(!box->Checked());
        PostClick(handle_, c.get());
        return true;
      }
      default:
        continue;  // a label with no control attached does nothing
    }
  }
  return false;
}

std::vector<TControl*> TForm::TabCycle() const {
  std::vector<TControl*> cycle;
  for (const auto& c : controls_) {
    bool focusable = c->Kind() == TControlKind::Button || c->Kind() == TControlKind::Edit ||
                     c->Kind() == TControlKind::CheckBox;
    if (focusable && c->Desc().tabOrder >= 0) cycle.push_back(c.get());
  }
  std::stable_sort(cycle.begin(), cycle.end(),
                   [](TControl* a, TControl* b) { return a->Desc().tabOrder < b->Desc().tabOrder; });
  return cycle;
}

void TForm::SelectNext(bool backward) {
  std::vector<TControl*> cycle = TabCycle();
  if (cycle.empty()) return;
  const int n = static_cast<int>(cycle.size());
  int current = -1;
  HWND focus = GetFocus();
  for (int i = 0; i < n; ++i)
    if (cycle[static_cast<size_t>(i)]->Handle() == focus) current = i;
  if (current < 0) current = backward ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    int i = ((current + (backward ? -step : step)) % n + n) % n;
    if (cycle[static_cast<size_t>(i)]->CanFocus()) {
      FocusControl(cycle[static_cast<size_t>(i)]);
      return;
    }
  }
}

void TForm::FocusControl(TControl* control) {
  SetFocus(control->Handle());
  if (control->Kind() == TControlKind::Edit) SendMessageW(control->Handle(), EM_SETSEL, 0, -1);
}

void TForm::PressDefault() {
  TControl* focused = FindControl(GetFocus());
  if (focused && focused->Kind() == TControlKind::Button) {
    PostClick(handle_, focused);
    return;
  }
  for (const auto& c : controls_) {
    if ((c->Desc().options & kDefault) && c->Enabled() && c->Visible()) {
      PostClick(handle_, c.get());
      return;
    }
  }
}

void TForm::UpdateDefaultLook() {
  TControl* focused = FindControl(GetFocus());
  bool buttonFocused = focused && focused->Kind() == TControlKind::Button;
  for (const auto& c : controls_) {
    if (c->Kind() != TControlKind::Button) continue;
    bool isDefault = buttonFocused ? c.get() == focused : (c->Desc().options & kDefault) != 0;
    static_cast<TButton*>(c.get())->SetDefaultLook(isDefault);
  }
}

}  // namespace vondrel::ui
