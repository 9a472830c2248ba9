// Helpers for the command-line tests: trees of files named in UTF-8, the tool
// run in process or as a program, packages read back byte by byte.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/console.h"

namespace clitest {

// UTF-8 text as this system's path bytes; false when it cannot be written here.
bool Native(const std::string& utf8, std::string& native);
std::string NativeOrDie(const std::string& utf8);

// Writes files (relative UTF-8 paths with '/', created with their folders).
void WriteTree(const std::string& root, const std::map<std::string, std::string>& files);
// Every file below root as relative UTF-8 path ('/') -> content; folders end in '/'.
std::map<std::string, std::string> ReadTree(const std::string& root);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Makes folder and its parents.
void MakeDirs(const std::string& path);

// Runs the tool in process.
struct TRun {
  int status = -1;
  std::string out, err;
};
TRun RunTool(const std::vector<std::string>& args, const std::vector<std::string>& input = {},
         bool inTerminal = false);
// Runs the built program (vondrel / vondrel.exe) with the arguments.
// cwd: the folder it starts in (empty: this one).
TRun RunProgram(const std::vector<std::string>& args, const std::string& cwd = std::string());

// A small stand-in for vondrel-sfx.exe.
std::string WriteStub(const std::string& dir);
std::string FixturePath(const std::string& name);

// The pieces of a package as written by pack.
struct TParsedEntry {
  std::string name, stream;
};
struct TParsedPackage {
  std::string image, folderText;
  std::vector<TParsedEntry> entries;
  int32_t blockLen = 0;
  bool signature = false;
};
// Walks the layout from the end; fails the calling test on a broken layout.
TParsedPackage ParsePackage(const std::string& bytes);

std::string Inflate(const std::string& stream);
std::string Deflate(const std::string& data, int level = 9, int strategy = 0, int windowBits = 15,
                    int memLevel = 8);

}  // namespace clitest
