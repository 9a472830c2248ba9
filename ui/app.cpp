#include "ui/app.h"

#include <commctrl.h>

#include <new>
#include <vector>

#include "os/os.h"
#include "ui/form.h"
#include "ui/texts.h"
#include "ui/wide.h"
#include "util/errors.h"
#include "util/folders.h"
#include "util/wide_string.h"
#include "ui/system_dlls.h"

namespace vondrel::ui {

TApplication* Application = nullptr;

namespace {

constexpr wchar_t kAppClass[] = L"TVondrelApplication";
constexpr UINT kActivateMainForm = WM_APP + 1;

// The error's message text and a name for its kind.
void Describe(std::exception_ptr error, std::string& message, std::string& kind) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    kind = "EOutOfMemory";
    message = "Out of memory";
  } catch (const EError& e) {
    kind = "EError";
    message = e.what();
  } catch (const std::exception& e) {
    kind = "Exception";
    message = e.what();
  } catch (...) {
    kind = "Exception";
    message = "Unknown error";
  }
}

// A message that does not end in "." or below gets a full stop.
std::string WithFullStop(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

struct DisabledWindows {
  HWND keep;
  std::vector<HWND> list;
};

BOOL CALLBACK DisableOne(HWND hwnd, LPARAM lp) {
  auto* state = reinterpret_cast<DisabledWindows*>(lp);
  if (hwnd != state->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    state->list.push_back(hwnd);
    EnableWindow(hwnd, FALSE);
  }
  return TRUE;
}

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() {
  mainForm_.reset();
  if (handle_) DestroyWindow(handle_);
  if (icon_) DestroyIcon(icon_);
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  if (!sys::Load()) throw EError("Cannot load the system's common controls");
  sys::InitCommonControlsEx(&icc);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  icon_ = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &TApplication::WndProc;
  wc.hInstance = instance;
  wc.hIcon = icon_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kAppClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw EError("Cannot register the application window class");
  // Zero size at the centre of the screen: it is never seen, but carries the
  // taskbar entry and owns the main window and the error reports.
  handle_ = CreateWindowExW(0, kAppClass, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                            nullptr, instance, this);
  if (!handle_) throw EError("Cannot create the application window");
  if (icon_) {
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
}

void TApplication::SetTitle(const std::string& gbkTitle) {
  title_ = gbkTitle;
  if (handle_) SetWindowTextW(handle_, FromGbk(title_).c_str());
}

void TApplication::CreateMainForm(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  mainForm_->Create(handle_);
  mainForm_->DoCreate();
}

void TApplication::ShowMainForm() {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  int command = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
  if (command == SW_SHOWMINNOACTIVE) {
    // Only the taskbar entry; restoring it shows the main window.
    ShowWindow(handle_, SW_SHOWMINNOACTIVE);
    return;
  }
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  mainForm_->Show(command == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void TApplication::Run() {
  if (mainForm_) ShowMainForm();
  while (!terminated_) {
    try {
      if (!ProcessMessage()) WaitMessage();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  // Exit sequence: hide, then destroy the main window (its destruction
  // handler frees the engine), then the application window.
  if (mainForm_) {
    ShowWindow(mainForm_->Handle(), SW_HIDE);
    mainForm_->Destroy();
    mainForm_.reset();
  }
  if (handle_) {
    DestroyWindow(handle_);
    handle_ = nullptr;
  }
}

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
  } else {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::Terminate() {
  // A flag rather than a quit message: a quit message taken by an open
  // message box's loop would close that box unanswered.
  terminated_ = true;
  if (handle_) PostMessageW(handle_, WM_NULL, 0, 0);
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::string message, kind;
    Describe(error, message, kind);
    ShowException(message);
  } catch (...) {
    // Nothing more can be said.
  }
}

void TApplication::ShowException(const std::string& message) {
  vondrel::WString text = FromAnsi(WithFullStop(message));
  vondrel::WString caption = FromGbk(title_);
  DisabledWindows disabled{handle_, {}};
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
  MessageBoxW(handle_, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
  for (HWND h : disabled.list)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  if (active && IsWindow(active)) SetActiveWindow(active);
  if (focus && IsWindow(focus)) SetFocus(focus);
}

LRESULT CALLBACK TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  HWND main = self && self->mainForm_ ? self->mainForm_->Handle() : nullptr;
  switch (msg) {
    case WM_CLOSE:
      if (self) self->Terminate();
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_RESTORE && IsIconic(hwnd)) {
        DefWindowProcW(hwnd, msg, wp, lp);
        if (main) {
          ShowWindow(main, SW_SHOW);
          SetForegroundWindow(main);
        }
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // Activating the taskbar entry activates the main window.
      if (LOWORD(wp) != WA_INACTIVE && main) PostMessageW(hwnd, kActivateMainForm, 0, 0);
      return 0;
    case kActivateMainForm:
      if (main && IsWindowVisible(main) && IsWindowEnabled(main) && GetActiveWindow() == hwnd)
        SetActiveWindow(main);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunApplication(const std::function<std::unique_ptr<TForm>()>& makeForm) {
  TApplication app;
  Application = &app;
  try {
    app.Initialize();
    app.SetTitle(kAppTitle);
    app.CreateMainForm(makeForm());
  } catch (...) {
    // Start-up cannot go on: a task-modal box, then exit code 1.
    std::string message, kind;
    Describe(std::current_exception(), message, kind);
    std::string module = FileNamePart(os::OwnPath());
    std::string text = "Exception " + kind + " in module " + module + ".\r\n" + WithFullStop(message);
    MessageBoxW(nullptr, FromAnsi(text).c_str(), L"Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    Application = nullptr;
    return 1;
  }
  app.Run();
  Application = nullptr;
  return 0;
}

}  // namespace vondrel::ui
