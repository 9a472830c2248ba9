#include "ui/choose_folder.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "ui/wide.h"
#include "util/text.h"
#include "util/wide_string.h"
#include "ui/system_dlls.h"

namespace vondrel::ui {

namespace {

struct ComScope {
  HRESULT hr = sys::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~ComScope() {
    if (SUCCEEDED(hr)) sys::CoUninitialize();
  }
};

}  // namespace

bool ChooseFolder(HWND Owner, const std::string& Title, std::string& Folder) {
  Folder.clear();
  ComScope com;
  vondrel::WString title = FromGbk(Title);
  wchar_t path[MAX_PATH] = {};
  BROWSEINFOW bi = {};
  bi.hwndOwner = Owner;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  if (PIDLIST_ABSOLUTE item = sys::SHBrowseForFolderW(&bi)) {
    if (!sys::SHGetPathFromIDListW(item, path)) path[0] = L'\0';
    sys::CoTaskMemFree(item);
  }
  std::string folder;
  if (!ToAnsi(path, folder)) return false;
  Folder = folder;
  return !Trim(Folder).empty();
}

}  // namespace vondrel::ui
