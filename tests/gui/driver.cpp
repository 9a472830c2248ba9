#include "gui/driver.h"

#include <commctrl.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gui {

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
  for (int waited = 0;; waited += 20) {
    if (cond()) return true;
    if (waited >= timeoutMs) return false;
    Sleep(20);
  }
}

std::wstring Widen(const std::string& bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

std::string Narrow(const std::wstring& text, unsigned codePage) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string WinPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::wstring WindowText(HWND hwnd) {
  wchar_t buf[4096] = {};
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 10000, &n))
    return L"<no answer>";
  return std::wstring(buf);
}

RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

namespace {

struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down
};

bool Grab(const RECT& r, Capture& out) {
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  if (out.width <= 0 || out.height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = out.width;
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BOOL ok = BitBlt(mem, 0, 0, out.width, out.height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  out.pixels.assign(static_cast<const uint32_t*>(bits),
                    static_cast<const uint32_t*>(bits) + static_cast<size_t>(out.width) * out.height);
  for (auto& p : out.pixels) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok != FALSE;
}

// Draws icon over a plain background the size of the capture.
Capture Render(HICON icon, int width, int height, uint32_t background) {
  Capture out;
  out.width = width;
  out.height = height;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) px[i] = background;
  DrawIconEx(mem, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  GdiFlush();
  out.pixels.assign(px, px + static_cast<size_t>(width) * height);
  for (auto& p : out.pixels) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return out;
}

long Difference(const Capture& a, const Capture& b) {
  long d = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    uint32_t x = a.pixels[i], y = b.pixels[i];
    for (int s = 0; s < 24; s += 8) d += std::labs(static_cast<long>((x >> s) & 0xFF) - static_cast<long>((y >> s) & 0xFF));
  }
  return d;
}

// Which standard icon a message box shows, told by its picture.
std::wstring ClassifyIcon(HWND box) {
  HWND iconStatic = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(c, cls, 64);
    if (_wcsicmp(cls, L"Static") == 0 && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        IsWindowVisible(c))
      iconStatic = c;
  }
  if (!iconStatic) return L"";
  RECT r;
  GetWindowRect(iconStatic, &r);
  Capture shot;
  if (!Grab(r, shot)) return L"?";
  struct Candidate {
    const wchar_t* name;
    LPCWSTR id;
  } candidates[] = {{L"stop", MAKEINTRESOURCEW(32513)}, {L"information", MAKEINTRESOURCEW(32516)},
                    {L"question", MAKEINTRESOURCEW(32514)}, {L"warning", MAKEINTRESOURCEW(32515)}};
  std::wstring best = L"?";
  long bestDiff = -1;
  for (const auto& c : candidates) {
    Capture drawn = Render(LoadIconW(nullptr, c.id), shot.width, shot.height, shot.pixels[0]);
    long d = Difference(shot, drawn);
    if (bestDiff < 0 || d < bestDiff) {
      bestDiff = d;
      best = c.name;
    }
  }
  return best;
}

void PutBe32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBe32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

Box ReadBox(HWND hwnd) {
  Box b;
  b.hwnd = hwnd;
  wchar_t buf[1024] = {};
  GetWindowTextW(hwnd, buf, 1024);
  b.caption = buf;
  if (HWND text = GetDlgItem(hwnd, 0xFFFF)) b.text = WindowText(text);
  auto has = [hwnd](int id) {
    HWND h = GetDlgItem(hwnd, id);
    return h && IsWindowVisible(h);
  };
  b.ok = has(IDOK);
  b.yes = has(IDYES);
  b.no = has(IDNO);
  b.cancel = has(IDCANCEL);
  b.icon = ClassifyIcon(hwnd);
  b.owner = GetWindow(hwnd, GW_OWNER);
  return b;
}

SfxProcess::SfxProcess(const std::wstring& exe, int showCommand) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  if (showCommand >= 0) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(showCommand);
  }
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
    pi_ = {};
}

SfxProcess::~SfxProcess() {
  if (!pi_.hProcess) return;
  if (Running()) {
    TerminateProcess(pi_.hProcess, 99);
    WaitForSingleObject(pi_.hProcess, 10000);
  }
  CloseHandle(pi_.hThread);
  CloseHandle(pi_.hProcess);
}

bool SfxProcess::Running() const {
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD SfxProcess::WaitExit(int timeoutMs) {
  if (!pi_.hProcess) return STILL_ACTIVE;
  if (WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

HWND SfxProcess::WaitMainWindow() {
  WaitUntil([this] {
    for (HWND h = FindWindowExW(nullptr, nullptr, L"TfrmExtractor", nullptr); h;
         h = FindWindowExW(nullptr, h, L"TfrmExtractor", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid == Pid() && IsWindowVisible(h)) {
        main_ = h;
        return true;
      }
    }
    return false;
  });
  return main_;
}

HWND SfxProcess::Control(int id) const {
  if (id >= kLabel1 && id <= kLabel3) return GetDlgItem(GetDlgItem(main_, kPnlMsg), id);
  return GetDlgItem(main_, id);
}

HWND SfxProcess::AppWindow() const { return GetWindow(main_, GW_OWNER); }

namespace {

struct DialogSearch {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<DialogSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (pid == c->pid && IsWindowVisible(h) && wcscmp(cls, L"#32770") == 0) c->found.push_back(h);
  return TRUE;
}

}  // namespace

std::vector<HWND> SfxProcess::Dialogs() const {
  DialogSearch ctx{Pid(), {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

HWND SfxProcess::WaitDialog(const std::vector<HWND>& except) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND h : Dialogs()) {
      bool skip = false;
      for (HWND e : except) skip = skip || e == h;
      if (!skip) {
        found = h;
        return true;
      }
    }
    return false;
  });
  if (found) Sleep(150);  // let it paint before anyone looks at it
  return found;
}

Box SfxProcess::WaitBox(const std::vector<HWND>& except) {
  HWND h = WaitDialog(except);
  return h ? ReadBox(h) : Box{};
}

void SfxProcess::Answer(const Box& box, int id) {
  HWND button = GetDlgItem(box.hwnd, id);
  PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  WaitUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); });
}

void SfxProcess::Click(int id) { PostMessageW(Control(id), BM_CLICK, 0, 0); }

void SfxProcess::SetText(int id, const std::wstring& text) {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 10000,
                      &r);
}

std::wstring SfxProcess::Text(int id) const { return WindowText(Control(id)); }

bool SfxProcess::Checked(int id) const {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(Control(id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 10000, &r);
  return r == BST_CHECKED;
}

int SfxProcess::ProgressPos(int id) const {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(Control(id), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 10000, &r);
  return static_cast<int>(r);
}

int SfxProcess::ProgressMax(int id) const {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(Control(id), PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 10000, &r);
  return static_cast<int>(r);
}

HWND SfxProcess::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void SfxProcess::Key(HWND to, UINT msg, WPARAM key) {
  LPARAM lp = 1;
  if (msg == WM_SYSCHAR || msg == WM_SYSKEYDOWN) lp |= 1 << 29;  // Alt held
  PostMessageW(to, msg, key, lp);
}

bool SaveScreenshot(HWND hwnd, const std::string& pngPath) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  Capture shot;
  if (!Grab(r, shot)) return false;
  std::string raw;
  raw.reserve(static_cast<size_t>(shot.height) * (1 + 3 * shot.width));
  for (int y = 0; y < shot.height; ++y) {
    raw += '\0';
    for (int x = 0; x < shot.width; ++x) {
      uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
      raw += static_cast<char>((p >> 16) & 0xFF);
      raw += static_cast<char>((p >> 8) & 0xFF);
      raw += static_cast<char>(p & 0xFF);
    }
  }
  uLongf cap = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(cap, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &cap, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(cap);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(shot.width));
  PutBe32(ihdr, static_cast<uint32_t>(shot.height));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  FILE* f = std::fopen(pngPath.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace gui
