// The extractor window, worked from outside as a person would: vondrel-sfx.exe
// with test packages appended, its controls clicked and typed into, its
// message boxes read and answered.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/driver.h"
#include "support/package_writer.h"
#include "support/test_support.h"

using namespace gui;

namespace {

const wchar_t kTitle[] = L"自扩展文件VondrelVer1.00";
const wchar_t kDone[] = L"解包完成!";
const wchar_t kNotPackage[] = L"该文件不是Vondrel压缩格式文件!";

std::string Gbk(const std::wstring& text) { return Narrow(text, 936); }

const std::string& Image() {
  static const std::string bytes = testkit::ReadFile(WinPath(VONDREL_SFX_EXE));
  return bytes;
}

std::string Shots() { return WinPath(VONDREL_SCREENSHOTS); }

// Three files under the packing base E:\源文件, one of them in a subfolder.
struct Sample {
  std::string base = Gbk(L"E:\\源文件");
  std::vector<std::pair<std::wstring, std::string>> files = {
      {L"说明.txt", "hello\r\n"},
      {L"子目录\\数据.bin", std::string(2000, '\x5A') + std::string("\0\1\2\3\xFF", 5)},
      {L"readme.txt", std::string(70000, 'r')},
  };
  testkit::Package Package() const {
    testkit::Package p;
    p.image = Image();
    for (const auto& f : files) p.File(base, Gbk(f.first), f.second);
    p.folderText = Gbk(L"D:\\默认目录") + ";" + base;
    return p;
  }
};

class Sfx : public ::testing::Test {
 protected:
  // Writes the package as dir\name and returns its path.
  std::wstring Write(const testkit::Package& p, const std::wstring& name = L"Setup.exe") {
    std::wstring path = Widen(dir.Path(), CP_ACP) + L"\\" + name;
    std::string bytes = p.Build();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    EXPECT_EQ(done, bytes.size());
    return path;
  }
  std::wstring Folder() const { return Widen(dir.Path(), CP_ACP) + L"\\"; }

  testkit::TempDir dir;
};

// The controls as laid out at 96 DPI.
struct Expected {
  const char* name;
  int id;
  const wchar_t* cls;
  int left, top, width, height;
  const wchar_t* caption;
  bool autoSize;
};
const Expected kLayout[] = {
    {"lblProg", kLblProg, L"Static", 12, 114, 310, 13, L"", false},
    {"lblTitle", kLblTitle, L"Static", 12, 7, 318, 12, L"从包中解出所有文件解出到指定的文件夹中,按“开始解包”", true},
    {"lblTo", kLblTo, L"Static", 12, 30, 192, 12, L"指定一个存放解包文件的文件夹(&D):", true},
    {"btnBrow", kBtnBrow, L"Button", 247, 76, 75, 22, L"浏览(&B)", false},
    {"ggExtract", kGgExtract, L"msctls_progress32", 12, 130, 310, 21, L"", false},
    {"edtDir", kEdtDir, L"Edit", 12, 47, 310, 20, nullptr, false},
    {"cbOverWrite", kCbOverWrite, L"Button", 12, 76, 181, 17, L"覆盖已存在文件(&W)", false},
    {"btnUn", kBtnUn, L"Button", 330, 21, 98, 25, L"开始解包", false},
    {"btnAbout", kBtnAbout, L"Button", 330, 56, 98, 25, L"关于(&A)", false},
    {"btnHelp", kBtnHelp, L"Button", 330, 91, 98, 25, L"帮助(&H)", false},
    {"btnClose", kBtnClose, L"Button", 330, 129, 98, 25, L"关闭(&C)", false},
    {"ProgressBar1", kProgressBar1, L"msctls_progress32", 8, 21, 310, 2, L"", false},
    {"chkCurDir", kChkCurDir, L"Button", 12, 94, 181, 17, L"解出包到当前文件夹(&D)", false},
    {"pnlMsg", kPnlMsg, L"TPanel", 8, 120, 315, 41, L"", false},
    {"Label1", kLabel1, L"Static", 3, 8, 144, 12, L"本下载文件来自：Tolvane", true},
    {"Label2", kLabel2, L"Static", 152, 7, 114, 12, nullptr, true},
    {"Label3", kLabel3, L"Static", 3, 24, 174, 12, nullptr, true},
};

// The size a label that fits its text takes in the window's font.
SIZE TextSize(const std::wstring& text, bool underline, bool noPrefix) {
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, 134, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | (noPrefix ? DT_NOPREFIX : 0));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

std::wstring ClassOf(HWND h) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  return cls;
}

bool IsAbove(HWND upper, HWND lower) {
  for (HWND h = GetWindow(upper, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h == lower) return true;
  return false;
}

}  // namespace

// ---- Layout and initial state ---------------------------------------------

TEST_F(Sfx, InitialLayoutMatchesTheTable) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());
  HWND main = sfx.Main();

  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 434);
  EXPECT_EQ(client.bottom, 166);
  wchar_t caption[256] = {};
  GetWindowTextW(main, caption, 256);
  EXPECT_STREQ(caption, L"Tolvane解压包");

  for (const Expected& e : kLayout) {
    SCOPED_TRACE(e.name);
    HWND h = sfx.Control(e.id);
    ASSERT_TRUE(h);
    EXPECT_EQ(ClassOf(h), e.cls);
    RECT r = ChildRect(h);
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    std::wstring text = WindowText(h);
    if (e.caption) {
      EXPECT_EQ(text, e.caption);
    }
    if (e.autoSize) {
      SIZE want = TextSize(text, e.id == kLabel2, e.id == kLabel2 || e.id == kLabel3);
      EXPECT_EQ(r.right - r.left, want.cx);
      EXPECT_EQ(r.bottom - r.top, want.cy);
    } else {
      EXPECT_EQ(r.right - r.left, e.width);
      EXPECT_EQ(r.bottom - r.top, e.height);
    }
  }
  // Our own band texts: a web address and a credit line with a contact number.
  EXPECT_EQ(WindowText(sfx.Control(kLabel2)).rfind(L"https://", 0), 0u);
  EXPECT_NE(WindowText(sfx.Control(kLabel3)).find(L"QQ:"), std::wstring::npos);
  // In window coordinates the band's labels stand where the table puts them.
  RECT l1;
  GetWindowRect(sfx.Control(kLabel1), &l1);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&l1), 2);
  EXPECT_EQ(l1.left, 11);
  EXPECT_EQ(l1.top, 128);

  // The panel lies over the file-name label and the progress bar.
  EXPECT_TRUE(IsAbove(sfx.Control(kPnlMsg), sfx.Control(kLblProg)));
  EXPECT_TRUE(IsAbove(sfx.Control(kPnlMsg), sfx.Control(kGgExtract)));
  EXPECT_FALSE(GetWindowLongW(sfx.Control(kPnlMsg), GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));

  ASSERT_TRUE(CreateDirectoryW(Widen(Shots(), CP_ACP).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(SaveScreenshot(main, Shots() + "\\idle.png"));

  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, InitialStateFocusAndFrame) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());
  HWND main = sfx.Main();

  EXPECT_EQ(sfx.Text(kEdtDir), Folder());
  EXPECT_TRUE(WaitUntil([&] { return sfx.Focus() == sfx.Control(kEdtDir); }));
  EXPECT_TRUE(sfx.Enabled(kBtnUn));
  EXPECT_EQ(GetWindowLongW(sfx.Control(kBtnUn), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(sfx.Checked(kChkCurDir));
  EXPECT_TRUE(sfx.Enabled(kChkCurDir));
  EXPECT_FALSE(sfx.Checked(kCbOverWrite));
  EXPECT_FALSE(sfx.Visible(kGgExtract));
  EXPECT_TRUE(sfx.Visible(kPnlMsg));
  EXPECT_TRUE(sfx.Visible(kLabel1) && sfx.Visible(kLabel2) && sfx.Visible(kLabel3));
  EXPECT_EQ(sfx.Text(kLblProg), L"");
  EXPECT_FALSE(sfx.Enabled(kProgressBar1));
  EXPECT_EQ(sfx.ProgressMax(kGgExtract), 3);  // the package's entry count
  EXPECT_EQ(sfx.ProgressPos(kGgExtract), 0);
  EXPECT_EQ(sfx.ProgressMax(kProgressBar1), 100);
  EXPECT_EQ(GetWindowLongW(sfx.Control(kLblProg), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);

  // Fixed dialog frame: caption, system menu and close box, nothing else.
  LONG style = GetWindowLongW(main, GWL_STYLE), ex = GetWindowLongW(main, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
  // Centred on the desktop.
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXVIRTUALSCREEN) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYVIRTUALSCREEN) / 2, 1);
  // The taskbar entry is the application window: it owns the main window and
  // reads the application title.
  HWND app = sfx.AppWindow();
  ASSERT_TRUE(app);
  wchar_t title[256] = {};
  GetWindowTextW(app, title, 256);
  EXPECT_STREQ(title, kTitle);

  // Escape does nothing.
  sfx.Key(sfx.Control(kEdtDir), WM_KEYDOWN, VK_ESCAPE);
  Sleep(300);
  EXPECT_TRUE(sfx.Running());
  EXPECT_TRUE(sfx.Dialogs().empty());

  // Tab order: edtDir, cbOverWrite, btnUn, btnAbout, btnHelp, btnClose, btnBrow, chkCurDir.
  const int order[] = {kCbOverWrite, kBtnUn, kBtnAbout, kBtnHelp, kBtnClose, kBtnBrow, kChkCurDir, kEdtDir};
  for (int id : order) {
    sfx.Key(sfx.Focus(), WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return sfx.Focus() == sfx.Control(id); })) << "tab to control " << id;
  }
  // A focused push button is the one Enter presses; it shows as the default.
  // (Each Tab waits for the focus to move, so the next goes to the right control.)
  for (int id : {kCbOverWrite, kBtnUn, kBtnAbout}) {
    sfx.Key(sfx.Focus(), WM_KEYDOWN, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return sfx.Focus() == sfx.Control(id); })) << "tab to control " << id;
  }
  EXPECT_EQ(GetWindowLongW(sfx.Control(kBtnAbout), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(sfx.Control(kBtnUn), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

// ---- Folder box and start button ------------------------------------------

TEST_F(Sfx, StartButtonFollowsTheFolderText) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());
  struct Case {
    const wchar_t* text;
    bool enabled;
  } cases[] = {{L"   ", false}, {L" x", true}, {L"", false}, {L"\t", false}, {L"D:\\", true}};
  for (const Case& c : cases) {
    sfx.SetText(kEdtDir, c.text);
    EXPECT_EQ(sfx.Enabled(kBtnUn), c.enabled) << "folder text '" << Narrow(c.text, CP_UTF8) << "'";
  }
  // Enter does nothing while the start button is disabled.
  sfx.SetText(kEdtDir, L"  ");
  sfx.Key(sfx.Control(kEdtDir), WM_KEYDOWN, VK_RETURN);
  Sleep(300);
  EXPECT_TRUE(sfx.Dialogs().empty());
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, CurrentFolderBoxSwitchesFolderAndCaption) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.Click(kChkCurDir);
  ASSERT_TRUE(WaitUntil([&] { return !sfx.Checked(kChkCurDir); }));
  EXPECT_TRUE(WaitUntil([&] { return sfx.Text(kEdtDir) == L"D:\\默认目录"; }));
  EXPECT_EQ(sfx.Text(kChkCurDir), L"解出包到默认文件夹(&N)");
  sfx.Click(kChkCurDir);
  ASSERT_TRUE(WaitUntil([&] { return sfx.Checked(kChkCurDir); }));
  EXPECT_TRUE(WaitUntil([&] { return sfx.Text(kEdtDir) == Folder(); }));
  EXPECT_EQ(sfx.Text(kChkCurDir), L"解出包到当前文件夹(&C)");
  // The caption now carries (&C) too, but Alt+C is the close button's.
  sfx.Key(sfx.Focus(), WM_SYSCHAR, L'c');
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, AltDTogglesTheCurrentFolderBox) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());
  ASSERT_TRUE(WaitUntil([&] { return sfx.Focus() == sfx.Control(kEdtDir); }));
  sfx.Key(sfx.Control(kEdtDir), WM_SYSCHAR, L'd');
  ASSERT_TRUE(WaitUntil([&] { return !sfx.Checked(kChkCurDir); }));
  EXPECT_TRUE(WaitUntil([&] { return sfx.Focus() == sfx.Control(kChkCurDir); }));
  EXPECT_TRUE(WaitUntil([&] { return sfx.Text(kChkCurDir) == L"解出包到默认文件夹(&N)"; }));
  sfx.Key(sfx.Focus(), WM_SYSCHAR, L'n');
  ASSERT_TRUE(WaitUntil([&] { return sfx.Checked(kChkCurDir); }));
  sfx.Key(sfx.Focus(), WM_SYSCHAR, L'C');
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

// ---- Runs -------------------------------------------------------------------

TEST_F(Sfx, FullRunIntoAFreshFolder) {
  Sample sample;
  SfxProcess sfx(Write(sample.Package(), L"安装程序.exe"));
  ASSERT_TRUE(sfx.WaitMainWindow());
  // Blanks around it and a trailing backslash are dropped; the folder is new.
  std::wstring target = Folder() + L"解出\\新目录";
  sfx.SetText(kEdtDir, L"  " + target + L"\\ ");
  sfx.Click(kBtnUn);

  Box done = sfx.WaitBox();
  ASSERT_TRUE(done.hwnd);
  EXPECT_EQ(done.text, kDone);
  EXPECT_EQ(done.caption, kTitle);
  EXPECT_EQ(done.icon, L"information");
  EXPECT_TRUE(done.ok);
  EXPECT_FALSE(done.yes || done.no);
  EXPECT_EQ(done.owner, nullptr);
  // Still the running look while the closing box is up.
  EXPECT_FALSE(sfx.Visible(kPnlMsg));
  EXPECT_TRUE(sfx.Visible(kGgExtract));
  EXPECT_EQ(sfx.ProgressPos(kGgExtract), 3);
  EXPECT_EQ(sfx.Text(kLblProg), L"readme.txt");
  EXPECT_FALSE(sfx.Enabled(kBtnUn));
  EXPECT_FALSE(sfx.Enabled(kChkCurDir));
  EXPECT_TRUE(IsWindowEnabled(sfx.Main()));  // the run's boxes have no owner
  EXPECT_TRUE(SaveScreenshot(sfx.Main(), Shots() + "\\running.png"));
  EXPECT_TRUE(SaveScreenshot(done.hwnd, Shots() + "\\done-box.png"));
  sfx.Answer(done, IDOK);

  EXPECT_TRUE(WaitUntil([&] { return sfx.Visible(kPnlMsg) && !sfx.Visible(kGgExtract); }));
  EXPECT_EQ(sfx.Text(kLblProg), L"");
  EXPECT_TRUE(sfx.Enabled(kBtnUn));
  EXPECT_FALSE(sfx.Enabled(kChkCurDir));
  EXPECT_EQ(sfx.ProgressPos(kGgExtract), 3);  // not reset
  for (const auto& f : sample.files) {
    SCOPED_TRACE(Narrow(f.first, CP_UTF8));
    std::string path = Gbk(target + L"\\" + f.first);
    ASSERT_TRUE(testkit::PathExists(path));
    EXPECT_EQ(testkit::ReadFile(path), f.second);
  }
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, OverwriteQuestionYesNoAndOptionDuringTheRun) {
  std::string base = Gbk(L"E:\\源文件");
  testkit::Package p;
  p.image = Image();
  p.File(base, "a.txt", "new a").File(base, Gbk(L"乙.txt"), "new b").File(base, "c.txt", "new c");
  p.folderText = "D:\\x;" + base;
  testkit::TempDir out;
  testkit::WriteFile(out / "a.txt", "old a");
  testkit::WriteFile(out / Gbk(L"乙.txt"), "old b");
  testkit::WriteFile(out / "c.txt", "old c");

  SfxProcess sfx(Write(p));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.SetText(kEdtDir, Widen(out.Path(), CP_ACP));
  sfx.Click(kBtnUn);

  Box first = sfx.WaitBox();
  ASSERT_TRUE(first.hwnd);
  EXPECT_EQ(first.text, L"文件 a.txt 已经存在，是否覆盖它?");
  EXPECT_EQ(first.caption, kTitle);
  EXPECT_EQ(first.icon, L"question");
  EXPECT_TRUE(first.yes && first.no);
  EXPECT_FALSE(first.ok);
  EXPECT_EQ(sfx.Text(kLblProg), L"a.txt");  // the name shows while the question is up
  // Typing into the folder box during the run never enables the start button.
  sfx.SetText(kEdtDir, L"");
  sfx.SetText(kEdtDir, L"C:\\elsewhere");
  EXPECT_FALSE(sfx.Enabled(kBtnUn));
  EXPECT_TRUE(SaveScreenshot(first.hwnd, Shots() + "\\question-box.png"));
  sfx.Answer(first, IDYES);

  Box second = sfx.WaitBox({first.hwnd});
  ASSERT_TRUE(second.hwnd);
  EXPECT_EQ(second.text, L"文件 乙.txt 已经存在，是否覆盖它?");
  // Ticking the overwrite box now replaces later files without a question;
  // the open question still decides its own file.
  sfx.Click(kCbOverWrite);
  ASSERT_TRUE(WaitUntil([&] { return sfx.Checked(kCbOverWrite); }));
  sfx.SetText(kEdtDir, L"");
  sfx.Answer(second, IDNO);

  Box done = sfx.WaitBox({first.hwnd, second.hwnd});
  ASSERT_TRUE(done.hwnd);
  EXPECT_EQ(done.text, kDone);
  sfx.Answer(done, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return sfx.Visible(kPnlMsg); }));
  EXPECT_TRUE(sfx.Enabled(kBtnUn));  // enabled after the run though the box is empty
  EXPECT_EQ(testkit::ReadFile(out / "a.txt"), "new a");
  EXPECT_EQ(testkit::ReadFile(out / Gbk(L"乙.txt")), "old b");
  EXPECT_EQ(testkit::ReadFile(out / "c.txt"), "new c");
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, RejectedStreamIsReportedAsError) {
  std::string base = "C:\\src";
  testkit::Package p;
  p.image = Image();
  p.File(base, "one.txt", "first file");
  std::string bad = testkit::Compress("second file, whose data is damaged");
  bad[4] = static_cast<char>(bad[4] ^ 0x55);
  bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 0x01);
  p.entries.push_back({base + "\\two.txt", bad, {}, {}});
  p.File(base, "three.txt", "third file");
  p.folderText = "D:\\x;" + base;
  testkit::TempDir out;

  SfxProcess sfx(Write(p));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.SetText(kEdtDir, Widen(out.Path(), CP_ACP));
  sfx.Click(kBtnUn);
  Box error = sfx.WaitBox();
  ASSERT_TRUE(error.hwnd);
  EXPECT_EQ(error.text, L"error.");
  EXPECT_EQ(error.caption, kTitle);
  EXPECT_EQ(error.icon, L"stop");
  EXPECT_TRUE(error.ok);
  EXPECT_EQ(error.owner, sfx.AppWindow());
  // The idle look is back before the report shows, and the window waits on it.
  EXPECT_TRUE(sfx.Visible(kPnlMsg));
  EXPECT_FALSE(sfx.Visible(kGgExtract));
  EXPECT_FALSE(IsWindowEnabled(sfx.Main()));
  EXPECT_TRUE(SaveScreenshot(error.hwnd, Shots() + "\\error-box.png"));
  sfx.Answer(error, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(sfx.Main()) != FALSE; }));
  EXPECT_TRUE(sfx.Enabled(kBtnUn));
  EXPECT_FALSE(sfx.Enabled(kChkCurDir));
  EXPECT_FALSE(testkit::PathExists(out / "two.txt"));
  EXPECT_FALSE(testkit::PathExists(out / "three.txt"));
  Sleep(300);
  EXPECT_TRUE(sfx.Dialogs().empty());  // no "done" box after an error
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, NotAPackageSaysSoAndWritesNothing) {
  Sample sample;
  testkit::Package p = sample.Package();
  p.signature = false;
  testkit::TempDir out;
  SfxProcess sfx(Write(p));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.SetText(kEdtDir, Widen(out.Path(), CP_ACP));
  // Enter in the folder box presses the default button.
  sfx.Key(sfx.Control(kEdtDir), WM_KEYDOWN, VK_RETURN);
  Box box = sfx.WaitBox();
  ASSERT_TRUE(box.hwnd);
  EXPECT_EQ(box.text, kNotPackage);
  EXPECT_EQ(box.caption, kTitle);
  EXPECT_EQ(box.icon, L"information");
  sfx.Answer(box, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return sfx.Visible(kPnlMsg); }));
  EXPECT_FALSE(sfx.Enabled(kChkCurDir));
  EXPECT_TRUE(sfx.Enabled(kBtnUn));
  EXPECT_TRUE(testkit::ListTree(out.Path()).empty());
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, CloseDuringARunEndsTheProgramAfterTheRun) {
  std::string base = "C:\\src";
  testkit::Package p;
  p.image = Image();
  p.File(base, "a.txt", "new a").File(base, "b.txt", "new b");
  p.folderText = "D:\\x;" + base;
  testkit::TempDir out;
  testkit::WriteFile(out / "a.txt", "old a");

  SfxProcess sfx(Write(p));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.SetText(kEdtDir, Widen(out.Path(), CP_ACP));
  sfx.Click(kBtnUn);
  Box question = sfx.WaitBox();
  ASSERT_TRUE(question.hwnd);
  ASSERT_TRUE(question.yes);
  sfx.Click(kBtnClose);
  PostMessageW(sfx.Main(), WM_CLOSE, 0, 0);
  Sleep(300);
  EXPECT_TRUE(IsWindowVisible(sfx.Main()));
  EXPECT_TRUE(IsWindowVisible(question.hwnd));  // the question stays unanswered
  sfx.Answer(question, IDNO);

  Box done = sfx.WaitBox({question.hwnd});
  ASSERT_TRUE(done.hwnd);
  EXPECT_EQ(done.text, kDone);
  EXPECT_TRUE(sfx.Running());
  sfx.Answer(done, IDOK);
  EXPECT_EQ(sfx.WaitExit(), 0u);
  EXPECT_EQ(testkit::ReadFile(out / "a.txt"), "old a");
  EXPECT_EQ(testkit::ReadFile(out / "b.txt"), "new b");
}

// ---- Help, About, folder browser ---------------------------------------------

TEST_F(Sfx, HelpNamesTheProgramAndLeavesTheWindowUsable) {
  SfxProcess sfx(Write(Sample().Package(), L"Setup.exe"));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.Click(kBtnHelp);
  Box help = sfx.WaitBox();
  ASSERT_TRUE(help.hwnd);
  EXPECT_EQ(help.text,
            L"从文件包 SETUP.EXE 中解出文件按“开始解包”按钮， 所有文件将解包到所指定的文件夹中。"
            L" 如果所指定的文件夹不存在，则自动创建它。");
  EXPECT_EQ(help.caption, kTitle);
  EXPECT_EQ(help.icon, L"information");
  EXPECT_EQ(help.owner, nullptr);
  EXPECT_TRUE(IsWindowEnabled(sfx.Main()));
  // A second press gives a second box.
  sfx.Click(kBtnHelp);
  Box again = sfx.WaitBox({help.hwnd});
  ASSERT_TRUE(again.hwnd);
  EXPECT_EQ(again.text, help.text);
  EXPECT_TRUE(SaveScreenshot(help.hwnd, Shots() + "\\help-box.png"));
  sfx.Answer(again, IDOK);
  sfx.Answer(help, IDOK);
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, AboutIsModalWithFiveLines) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.Click(kBtnAbout);
  Box about = sfx.WaitBox();
  ASSERT_TRUE(about.hwnd);
  EXPECT_EQ(about.caption, L"自扩展文件MarveskVer1.00");
  EXPECT_EQ(about.icon, L"information");
  EXPECT_EQ(about.owner, sfx.Main());
  EXPECT_FALSE(IsWindowEnabled(sfx.Main()));
  // Lines split by single carriage returns, the whole ending in CR LF.
  std::wstring text = about.text;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
  text.resize(text.size() - 2);
  EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
  std::vector<std::wstring> lines;
  for (size_t start = 0;;) {
    size_t cr = text.find(L'\r', start);
    lines.push_back(text.substr(start, cr - start));
    if (cr == std::wstring::npos) break;
    start = cr + 1;
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find(L"版权所有 "), std::wstring::npos);
  EXPECT_EQ(lines[0].back(), L'.');
  EXPECT_NE(lines[1].find(L": "), std::wstring::npos);
  EXPECT_TRUE(lines[2].empty());
  EXPECT_NE(lines[3].find(L": "), std::wstring::npos);
  EXPECT_EQ(lines[4].rfind(L"mailto: ", 0), 0u);
  EXPECT_TRUE(SaveScreenshot(about.hwnd, Shots() + "\\about-box.png"));
  sfx.Answer(about, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(sfx.Main()) != FALSE; }));
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, FolderBrowserFillsTheFolderBox) {
  SfxProcess sfx(Write(Sample().Package()));
  ASSERT_TRUE(sfx.WaitMainWindow());

  // Cancel changes nothing.
  sfx.Click(kBtnBrow);
  HWND browser = sfx.WaitDialog();
  ASSERT_TRUE(browser);
  EXPECT_EQ(GetWindow(browser, GW_OWNER), sfx.Main());
  EXPECT_EQ(WindowText(GetDlgItem(browser, 0x3742)), L"指定一个存放解包文件的文件夹:");
  EXPECT_FALSE(IsWindowEnabled(sfx.Main()));  // modal over the window
  EXPECT_TRUE(SaveScreenshot(browser, Shots() + "\\folder-browser.png"));
  PostMessageW(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(browser); }));
  EXPECT_EQ(sfx.Text(kEdtDir), Folder());

  // OK on the folder the browser starts at (the desktop's) fills a blank box
  // and enables the start button; the current-folder box is left alone.
  sfx.SetText(kEdtDir, L" ");
  ASSERT_FALSE(sfx.Enabled(kBtnUn));
  sfx.Click(kBtnBrow);
  browser = sfx.WaitDialog();
  ASSERT_TRUE(browser);
  PostMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(browser); }));
  std::wstring chosen;
  EXPECT_TRUE(WaitUntil([&] {
    chosen = sfx.Text(kEdtDir);
    return chosen != L" ";
  }));
  DWORD attributes = GetFileAttributesW(chosen.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << Narrow(chosen, CP_UTF8);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_NE(chosen.back(), L'\\');
  EXPECT_TRUE(sfx.Enabled(kBtnUn));
  EXPECT_TRUE(sfx.Checked(kChkCurDir));
  EXPECT_EQ(sfx.Text(kChkCurDir), L"解出包到当前文件夹(&D)");
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

// The program file carries its icon: one 32 x 32, 16-colour image in the group
// MAINICON, language Chinese (PRC).
TEST(SfxResources, MainIcon) {
  HMODULE exe = LoadLibraryExW(Widen(WinPath(VONDREL_SFX_EXE), CP_ACP).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(exe);
  HRSRC group = FindResourceExW(exe, MAKEINTRESOURCEW(14), L"MAINICON", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  ASSERT_TRUE(group);
  const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir[4] | (dir[5] << 8), 1);              // one image
  EXPECT_EQ(dir[6], 32);                             // 32 wide
  EXPECT_EQ(dir[7], 32);                             // 32 high
  EXPECT_EQ(dir[8], 16);                             // 16 colours
  EXPECT_EQ(dir[12] | (dir[13] << 8), 4);            // 4 bits per pixel
  EXPECT_EQ(dir[14] | (dir[15] << 8) | (dir[16] << 16), 744);  // bytes with the mask
  EXPECT_TRUE(LoadImageW(exe, L"MAINICON", IMAGE_ICON, 32, 32, 0));
  FreeLibrary(exe);
}

// ---- Start-up and exit -------------------------------------------------------

TEST_F(Sfx, UnreadableOwnFileIsReportedAndTheWindowStillOpens) {
  // A name the ANSI code page cannot spell: the program cannot open its own file.
  SfxProcess sfx(Write(Sample().Package(), L"pkg-\u0E01.exe"));
  Box report = sfx.WaitBox();
  ASSERT_TRUE(report.hwnd);
  EXPECT_EQ(report.text.rfind(L"Cannot open file ", 0), 0u) << Narrow(report.text, CP_UTF8);
  EXPECT_EQ(report.text.back(), L'.');
  EXPECT_EQ(report.caption, kTitle);
  EXPECT_EQ(report.icon, L"stop");
  sfx.Answer(report, IDOK);
  ASSERT_TRUE(sfx.WaitMainWindow());
  EXPECT_TRUE(sfx.Enabled(kBtnUn));
  // The start button starts nothing and says why.
  sfx.Click(kBtnUn);
  Box again = sfx.WaitBox();
  ASSERT_TRUE(again.hwnd);
  EXPECT_EQ(again.text, report.text);
  sfx.Answer(again, IDOK);
  EXPECT_TRUE(sfx.Enabled(kChkCurDir));
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}

TEST_F(Sfx, FatalStartUpErrorExitsWithOne) {
  SfxProcess sfx(Widen(WinPath(VONDREL_SFX_FATAL_EXE), CP_ACP));
  Box box = sfx.WaitBox();
  ASSERT_TRUE(box.hwnd);
  EXPECT_EQ(box.caption, L"Application Error");
  EXPECT_NE(box.text.find(L"The main window cannot be made."), std::wstring::npos) << Narrow(box.text, CP_UTF8);
  EXPECT_EQ(box.icon, L"stop");
  sfx.Answer(box, IDOK);
  EXPECT_EQ(sfx.WaitExit(), 1u);
}

TEST_F(Sfx, StartedMinimisedShowsOnlyTheTaskbarEntry) {
  SfxProcess sfx(Write(Sample().Package()), SW_SHOWMINNOACTIVE);
  HWND app = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    app = FindWindowW(L"TVondrelApplication", kTitle);
    return app && IsIconic(app);
  }));
  HWND main = FindWindowW(L"TfrmExtractor", nullptr);
  ASSERT_TRUE(main);
  EXPECT_FALSE(IsWindowVisible(main));
  PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(sfx.WaitMainWindow());
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);
}
