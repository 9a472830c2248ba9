// The stored description of the extractor window, at 96 DPI.
#include "ui/frm_extractor.h"
#include "ui/texts.h"

namespace vondrel::ui {

namespace {

constexpr wchar_t kSimSun[] = L"\u5B8B\u4F53";  // 宋体
constexpr int kGb2312Charset = 134;

}  // namespace

TFormDesc TfrmExtractor::Description() {
  using K = TControlKind;
  auto on = [this](void (TfrmExtractor::*handler)(TControl*)) {
    return [this, handler](TControl* sender) { (this->*handler)(sender); };
  };
  auto field = [this](auto TfrmExtractor::*member) {
    return [this, member](TControl* c) {
      this->*member = static_cast<std::remove_reference_t<decltype(this->*member)>>(c);
    };
  };
  TFormDesc d;
  d.className = L"TfrmExtractor";
  d.caption = kFormCaption;
  d.clientWidth = 434;
  d.clientHeight = 166;
  d.fontFace = kSimSun;
  d.fontHeight = 12;
  d.fontCharset = kGb2312Charset;
  // name, kind, parent, left, top, width, height, caption, options, tab order, handler, field
  d.controls = {
      {"lblProg", K::Label, -1, 12, 114, 310, 13, "", kCentered | kNoPrefix, -1, nullptr, field(&TfrmExtractor::lblProg)},
      {"lblTitle", K::Label, -1, 12, 7, 318, 12, kLblTitle, kAutoSize | kTransparent, -1, nullptr,
       field(&TfrmExtractor::lblTitle)},
      {"lblTo", K::Label, -1, 12, 30, 192, 12, kLblTo, kAutoSize, -1, nullptr, field(&TfrmExtractor::lblTo)},
      {"btnBrow", K::Button, -1, 247, 76, 75, 22, kBtnBrow, 0, 7, on(&TfrmExtractor::btnBrowClick),
       field(&TfrmExtractor::btnBrow)},
      {"ggExtract", K::ProgressBar, -1, 12, 130, 310, 21, "", kHidden, 6, nullptr, field(&TfrmExtractor::ggExtract)},
      {"edtDir", K::Edit, -1, 12, 47, 310, 20, "", 0, 0, on(&TfrmExtractor::edtDirChange),
       field(&TfrmExtractor::edtDir)},
      {"cbOverWrite", K::CheckBox, -1, 12, 76, 181, 17, kCbOverWrite, 0, 1, on(&TfrmExtractor::cbOverWriteClick),
       field(&TfrmExtractor::cbOverWrite)},
      {"btnUn", K::Button, -1, 330, 21, 98, 25, kBtnUn, kDisabled | kDefault, 2, on(&TfrmExtractor::btnUnClick),
       field(&TfrmExtractor::btnUn)},
      {"btnAbout", K::Button, -1, 330, 56, 98, 25, kBtnAbout, 0, 3, on(&TfrmExtractor::btnAboutClick),
       field(&TfrmExtractor::btnAbout)},
      {"btnHelp", K::Button, -1, 330, 91, 98, 25, kBtnHelp, 0, 4, on(&TfrmExtractor::btnHelpClick),
       field(&TfrmExtractor::btnHelp)},
      {"btnClose", K::Button, -1, 330, 129, 98, 25, kBtnClose, 0, 5, on(&TfrmExtractor::btnCloseClick),
       field(&TfrmExtractor::btnClose)},
      {"ProgressBar1", K::ProgressBar, -1, 8, 21, 310, 2, "", kDisabled, 8, nullptr,
       field(&TfrmExtractor::ProgressBar1)},
      {"chkCurDir", K::CheckBox, -1, 12, 94, 181, 17, kChkCurDirInitial, kChecked, 9,
       on(&TfrmExtractor::chkCurDirClick), field(&TfrmExtractor::chkCurDir)},
      {"pnlMsg", K::Panel, -1, 8, 120, 315, 41, "", 0, 10, nullptr, field(&TfrmExtractor::pnlMsg)},
      {"Label1", K::Label, 13, 3, 8, 144, 12, kLabel1, kAutoSize, -1, nullptr, field(&TfrmExtractor::Label1)},
      {"Label2", K::Label, 13, 152, 7, 114, 12, kLabel2, kAutoSize | kLink | kNoPrefix, -1,
       on(&TfrmExtractor::Label2Click), field(&TfrmExtractor::Label2)},
      {"Label3", K::Label, 13, 3, 24, 174, 12, kLabel3, kAutoSize | kNoPrefix, -1, nullptr,
       field(&TfrmExtractor::Label3)},
  };
  return d;
}

}  // namespace vondrel::ui
