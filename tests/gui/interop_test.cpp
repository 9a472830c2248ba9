// A package made by the vondrel tool's pack, opened by the real window
// program under Wine: the sample comes out byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/pack.h"
#include "gui/driver.h"
#include "support/test_support.h"

using namespace gui;

TEST(Interop, PackedSampleExtractsByteForByteInTheWindow) {
  testkit::TempDir dir;
  const std::string package = dir / "sample-package.exe";
  cli::TPackOptions options;
  options.folder = VONDREL_SAMPLE_DIR;
  options.output = package;
  options.stub = VONDREL_SFX_EXE;
  cli::TStringConsole console;
  cli::Pack(options, console);

  SfxProcess sfx(Widen(package, CP_ACP));
  ASSERT_TRUE(sfx.WaitMainWindow());
  const std::string target = dir / "out";
  sfx.SetText(kEdtDir, Widen(target, CP_ACP));
  sfx.Click(kBtnUn);
  Box done = sfx.WaitBox();
  ASSERT_TRUE(done.hwnd);
  EXPECT_EQ(Narrow(done.text, CP_UTF8), "\xE8\xA7\xA3\xE5\x8C\x85\xE5\xAE\x8C\xE6\x88\x90!");  // 解包完成!
  sfx.Answer(done, IDOK);
  sfx.Click(kBtnClose);
  EXPECT_EQ(sfx.WaitExit(), 0u);

  const std::vector<std::string> files = testkit::ListTree(VONDREL_SAMPLE_DIR);
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(testkit::ListTree(target), files);
  for (const std::string& f : files) {
    if (f.back() == '/') continue;
    EXPECT_EQ(testkit::ReadFile(target + "\\" + f), testkit::ReadFile(std::string(VONDREL_SAMPLE_DIR) + "\\" + f)) << f;
  }
}
