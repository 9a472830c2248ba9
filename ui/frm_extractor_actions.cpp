// The extractor window's secondary actions: folder browser, help, About and
// the web link.
#include <windows.h>
#include <shellapi.h>

#include "os/os.h"
#include "ui/choose_folder.h"
#include "ui/frm_extractor.h"
#include "ui/texts.h"
#include "ui/wide.h"
#include "util/folders.h"
#include "util/text.h"
#include "util/wide_string.h"
#include "ui/system_dlls.h"

namespace vondrel::ui {

void TfrmExtractor::btnBrowClick(TControl*) {
  std::string folder;
  if (!ChooseFolder(Handle(), kBrowseTitle, folder)) return;
  if (RightChars(folder, 1) == "\\") folder.erase(folder.size() - 1);  // D:\ becomes D:
  edtDir->SetText(folder);
}

void TfrmExtractor::btnHelpClick(TControl*) {
  std::string name = UpperCaseName(FileNamePart(os::OwnPath()));
  vondrel::WString text = FromGbk(kHelp1) + FromAnsi(name) + FromGbk(kHelp3) + FromGbk(kHelp4);
  // No owner: the window stays usable while the help is up.
  MessageBoxW(nullptr, text.c_str(), FromGbk(kAppTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void TfrmExtractor::btnAboutClick(TControl*) {
  MessageBoxW(Handle(), FromGbk(kAboutText).c_str(), FromGbk(kPackerTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void TfrmExtractor::Label2Click(TControl*) {
  // The shell opens the address with the user's handler; a failure is silent.
  sys::ShellExecuteW(nullptr, L"open", Label2->Caption().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace vondrel::ui
