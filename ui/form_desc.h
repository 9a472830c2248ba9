// The stored description of a window: its frame and font, and a table of its
// controls (kind, parent, place, size, caption, initial state, tab order,
// handler). A window builds itself from it at start-up.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "util/wide_string.h"

namespace vondrel::ui {

class TControl;

enum class TControlKind { Label, Button, Edit, CheckBox, ProgressBar, Panel };

// Initial state and settings beyond the ordinary defaults (visible, enabled,
// not ticked, left-aligned text).
enum TControlOption : unsigned {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kChecked = 1u << 2,
  kAutoSize = 1u << 3,     // label: takes the size of its text
  kCentered = 1u << 4,     // label: one line centred in its fixed width
  kTransparent = 1u << 5,  // label: no background of its own
  kDefault = 1u << 6,      // button: pressed by Enter
  kLink = 1u << 7,         // label: blue, underlined, hand pointer, clickable
  kNoPrefix = 1u << 8,     // label: '&' is shown, not an accelerator
};

using TNotifyEvent = std::function<void(TControl* Sender)>;

struct TControlDesc {
  std::string name;
  TControlKind kind;
  int parent;                 // index of the parent in the table; -1: the window
  int left, top, width, height;
  std::string caption;        // code page 936
  unsigned options;
  int tabOrder;               // -1: none
  TNotifyEvent onEvent;       // click (buttons, check boxes, link) or change (edit)
  std::function<void(TControl*)> bind;  // stores the built control in its field
};

struct TFormDesc {
  vondrel::WString className;
  std::string caption;        // code page 936
  int clientWidth, clientHeight;
  vondrel::WString fontFace;
  int fontHeight;             // character height in pixels at 96 DPI
  int fontCharset;
  std::vector<TControlDesc> controls;  // in building order
};

}  // namespace vondrel::ui
