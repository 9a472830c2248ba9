// The controls the window is made of: thin owners of one child window each.
// The window (TForm) creates them from its stored description and destroys
// them with itself.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/form_desc.h"
#include "util/wide_string.h"

namespace vondrel::ui {

class TControl {
 public:
  TControl(const TControlDesc& desc, HWND handle);
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }
  const TControlDesc& Desc() const { return desc_; }
  TControlKind Kind() const { return desc_.kind; }

  bool Visible() const;          // itself and every parent shown
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  vondrel::WString Caption() const;
  virtual void SetCaption(const vondrel::WString& caption);
  // Whether Tab or a click can give it the keyboard focus now.
  bool CanFocus() const;

 protected:
  const TControlDesc& desc_;
  HWND handle_;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  void SetCaption(const vondrel::WString& caption) override;
  void SetCaptionBytes(const std::string& ansi);  // a name in the ANSI code page
  void AdjustSize();  // for labels that size themselves to their text
};

class TButton : public TControl {
 public:
  using TControl::TControl;
  void SetDefaultLook(bool isDefault);
};

class TEdit : public TControl {
 public:
  using TControl::TControl;
  // The text as ANSI bytes.
  std::string Text() const;
  // Replaces the text only when it differs, so the change event runs then only.
  void SetText(const std::string& ansi);
};

class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const;
  void SetChecked(bool checked);  // raises no click
};

class TProgressBar : public TControl {
 public:
  using TControl::TControl;
  // Full signed 32-bit range; a maximum below the minimum is refused.
  void SetRange(int32_t min, int32_t max);
  void SetPosition(int32_t position);
  int32_t Position() const;
};

class TPanel : public TControl {
 public:
  using TControl::TControl;
};

}  // namespace vondrel::ui
