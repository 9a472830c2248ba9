// Positions, sizes and font heights are laid out for 96 pixels per inch and
// scaled by the system DPI (the program declares itself DPI aware).
#pragma once

namespace vondrel::ui {

int SystemDpi();
int Scale(int pixelsAt96);

}  // namespace vondrel::ui
