// vondrel-sfx: the program image of every package. It extracts the package
// appended to its own file.
#include <windows.h>

#include "ui/app.h"
#include "ui/frm_extractor.h"
#include "ui/safe_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vondrel::ui::RestrictDllSearch();
  return vondrel::ui::RunApplication([] { return std::make_unique<vondrel::ui::TfrmExtractor>(); });
}
