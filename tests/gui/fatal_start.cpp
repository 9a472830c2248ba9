// A build of the program whose main window cannot be made: start-up must end
// with the "Application Error" box and exit code 1.
#include <windows.h>

#include "ui/app.h"
#include "ui/form.h"
#include "util/errors.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return vondrel::ui::RunApplication([]() -> std::unique_ptr<vondrel::ui::TForm> {
    throw vondrel::EError("The main window cannot be made");
  });
}
