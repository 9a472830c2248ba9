// The command-line tool's standard streams. Text is UTF-8; a Windows console
// gets it as UTF-16 so that it shows whatever the console's code page.
#pragma once
#include <string>

namespace os {

enum class TStdStream { In, Out, Err };

// Whether the stream is an interactive terminal (a Windows console).
bool IsTerminal(TStdStream stream);
// Columns of the terminal behind stderr; 80 when unknown.
int TerminalWidth();
// Writes all of text to stdout or stderr; false when the stream refuses it.
bool WriteText(TStdStream stream, const std::string& utf8);
// Reads one line from stdin without its line end; false at the end of input.
bool ReadLine(std::string& utf8);

}  // namespace os
