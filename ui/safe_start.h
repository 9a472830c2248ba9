// The first thing the program does: DLLs load from the system folder only, so
// a DLL planted beside a downloaded package is never picked up.
#pragma once

namespace vondrel::ui {

void RestrictDllSearch();

}  // namespace vondrel::ui
