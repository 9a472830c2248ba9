// The extractor window: the folder box with its browse button and two check
// boxes, the column of buttons, and at the bottom either the information band
// (idle) or the current file name over a progress bar (extracting).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/extractor.h"
#include "ui/boxes.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace vondrel::ui {

class TfrmExtractor : public TForm {
 public:
  TProgressBar* ggExtract = nullptr;
  TLabel* lblProg = nullptr;
  TLabel* lblTitle = nullptr;
  TEdit* edtDir = nullptr;
  TLabel* lblTo = nullptr;
  TCheckBox* cbOverWrite = nullptr;
  TButton* btnUn = nullptr;
  TButton* btnAbout = nullptr;
  TButton* btnHelp = nullptr;
  TButton* btnClose = nullptr;
  TButton* btnBrow = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TCheckBox* chkCurDir = nullptr;
  TPanel* pnlMsg = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;

  void btnCloseClick(TControl* Sender);
  void btnUnClick(TControl* Sender);
  void edtDirChange(TControl* Sender);
  void cbOverWriteClick(TControl* Sender);
  void btnAboutClick(TControl* Sender);
  void btnHelpClick(TControl* Sender);
  void btnBrowClick(TControl* Sender);
  void chkCurDirClick(TControl* Sender);
  void Label2Click(TControl* Sender);

  void ShowProgress(const std::string& FileName, int32_t Index);

 protected:
  TFormDesc Description() override;
  void FormCreate() override;
  void FormDestroy() override;

 private:
  bool running_ = false;       // a run is in progress: btnUn stays disabled
  std::string engineError_;    // why there is no engine, when there is none
  TWindowBoxes boxes_;
};

extern TfrmExtractor* frmExtractor;
extern std::unique_ptr<TExtractor> Extractor;

// The program's folder: its path up to and including the last backslash or colon.
std::string ProgramFolder();
// Bytes a to z upper-cased; the second bytes of double-byte characters are kept.
std::string UpperCaseName(const std::string& name);

}  // namespace vondrel::ui
