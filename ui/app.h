// The application object: title, the zero-size application window that
// carries the taskbar entry and owns the main window, the message loop, the
// message pump for long handlers, the error boundary with the default error
// report, and the exit sequence.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace vondrel::ui {

class TForm;

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Creates the application window. Throws when it cannot.
  void Initialize();
  void SetTitle(const std::string& gbkTitle);
  const std::string& Title() const { return title_; }
  HWND Handle() const { return handle_; }

  // Builds the main window (errors escape) and runs its creation handler
  // (errors are reported and creation goes on).
  void CreateMainForm(std::unique_ptr<TForm> form);
  TForm* MainForm() const { return mainForm_.get(); }

  // Shows the main window as the launching process asked, runs the loop
  // until a close is requested, then destroys the main window.
  void Run();
  // Handles every waiting message, then returns; never waits.
  void ProcessMessages();
  // A close request: the loop ends once the message being handled is done.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The error boundary's report for the exception being handled.
  void HandleException(std::exception_ptr error);
  // The default error report: the "." rule, the title as caption, stop icon,
  // modal over every window of the program.
  void ShowException(const std::string& message);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool ProcessMessage();
  void ShowMainForm();

  std::string title_;
  HWND handle_ = nullptr;
  HICON icon_ = nullptr;
  std::unique_ptr<TForm> mainForm_;
  bool terminated_ = false;
};

extern TApplication* Application;

// The program's start-up and shutdown. makeForm builds the main window object;
// returns the process exit code (1 after a fatal start-up error).
int RunApplication(const std::function<std::unique_ptr<TForm>()>& makeForm);

}  // namespace vondrel::ui
