// The extractor window's own behaviour: the engine's life, the folder box and
// start button, the two check boxes, the run with its progress, and closing.
#include "ui/frm_extractor.h"

#include <new>

#include "os/os.h"
#include "ui/app.h"
#include "ui/texts.h"
#include "ui/wide.h"
#include "util/errors.h"
#include "util/text.h"
#include "util/wide_string.h"

namespace vondrel::ui {

TfrmExtractor* frmExtractor = nullptr;
std::unique_ptr<TExtractor> Extractor;

std::string ProgramFolder() {
  std::string path = os::OwnPath();
  for (size_t i = path.size(); i > 0; --i)
    if (os::IsPathSeparator(path, i - 1)) return path.substr(0, i);
  return std::string();
}

std::string UpperCaseName(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z' && !os::IsTrailByte(out, i)) out[i] = static_cast<char>(b - 0x20);
  }
  return out;
}

void TfrmExtractor::FormCreate() {
  frmExtractor = this;
  edtDir->SetText(ProgramFolder());
  try {
    Extractor = std::make_unique<TExtractor>(&boxes_);
  } catch (const std::bad_alloc&) {
    engineError_ = "Out of memory";
    throw;
  } catch (const std::exception& e) {
    engineError_ = e.what();
    throw;
  }
  ggExtract->SetRange(0, Extractor->FCount);
  Extractor->FOverwrite = cbOverWrite->Checked();
  Extractor->FOnProgress = [this](const std::string& FileName, int32_t Index) { ShowProgress(FileName, Index); };
}

void TfrmExtractor::FormDestroy() {
  Extractor.reset();
  frmExtractor = nullptr;
}

void TfrmExtractor::edtDirChange(TControl*) {
  btnUn->SetEnabled(!running_ && !Trim(edtDir->Text()).empty());
}

void TfrmExtractor::cbOverWriteClick(TControl*) {
  if (Extractor) Extractor->FOverwrite = cbOverWrite->Checked();
}

void TfrmExtractor::chkCurDirClick(TControl*) {
  if (chkCurDir->Checked()) {
    edtDir->SetText(ProgramFolder());
    chkCurDir->SetCaption(FromGbk(kChkCurDirCurrent));
  } else {
    edtDir->SetText(Extractor ? Extractor->FDestDir : std::string());
    chkCurDir->SetCaption(FromGbk(kChkCurDirDefault));
  }
}

void TfrmExtractor::btnUnClick(TControl*) {
  // Without an engine no run can start: say again why.
  if (!Extractor) throw EError(engineError_);
  if (running_) return;
  running_ = true;
  chkCurDir->SetEnabled(false);
  pnlMsg->SetVisible(false);
  Application->ProcessMessages();

  // Restores the idle look however the run ends, before any error is reported.
  struct Restore {
    TfrmExtractor* form;
    ~Restore() {
      form->running_ = false;
      form->btnUn->SetEnabled(true);
      form->ggExtract->SetVisible(false);
      form->lblProg->SetCaption(vondrel::WString());
      form->pnlMsg->SetVisible(true);
    }
  } restore{this};

  std::string folder = Trim(edtDir->Text());
  if (RightChars(folder, 1) == "\\") folder.erase(folder.size() - 1);
  Extractor->FDestDir = folder;
  ggExtract->SetVisible(true);
  btnUn->SetEnabled(false);
  Extractor->Execute();
}

void TfrmExtractor::ShowProgress(const std::string& FileName, int32_t Index) {
  lblProg->SetCaptionBytes(FileName);
  ggExtract->SetPosition(Index);
  Application->ProcessMessages();
}

void TfrmExtractor::btnCloseClick(TControl*) { Close(); }

}  // namespace vondrel::ui
