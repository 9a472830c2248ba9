#include "cli/commands.h"

#include <new>

#include "cli/args.h"
#include "cli/errors.h"
#include "cli/extract.h"
#include "cli/list.h"
#include "cli/pack.h"
#include "cli/text.h"
#include "cli/verify.h"

#ifndef VONDREL_VERSION
#define VONDREL_VERSION "1.0.0"
#endif

namespace cli {

namespace {

const char kToolHelp[] =
    "Usage: vondrel COMMAND [OPTIONS] ARGS\n"
    "\n"
    "Makes and opens Vondrel self-extracting packages.\n"
    "\n"
    "Commands:\n"
    "  pack FOLDER -o OUT.exe   pack every file below FOLDER into a self-extracting OUT.exe\n"
    "  list [--json] PKG        show the folders and entries of a package\n"
    "  test PKG                 check every entry of a package without writing anything\n"
    "  extract PKG [-d DIR]     extract a package with this tool instead of its own window\n"
    "\n"
    "Options:\n"
    "  -h, --help               this text; 'vondrel COMMAND --help' for a command\n"
    "  --version                the version of this tool\n"
    "\n"
    "Exit status: 0 success, 1 damaged, unsafe or unwritable package or I/O error,\n"
    "2 wrong command line.\n";

const char kPackHelp[] =
    "Usage: vondrel pack FOLDER -o OUT.exe [OPTIONS]\n"
    "\n"
    "Writes the stub program followed by a package of every file below FOLDER,\n"
    "in sorted order. Stored names are the packing base folder, a backslash and\n"
    "the file's path below FOLDER, in the code page chosen. Empty folders cannot\n"
    "be packed. OUT.exe is replaced only once it is completely written.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT.exe     the package to write (required)\n"
    "  --stub STUB.exe          the program in front of the package (default: the\n"
    "                           vondrel-sfx.exe built alongside this tool)\n"
    "  --default-dir TEXT       destination the package proposes (default: the base folder)\n"
    "  --base-dir TEXT          packing base folder (default: C:\\ and FOLDER's name)\n"
    "  --codepage N             code page of the names (default: 936, Chinese GBK)\n"
    "  -h, --help               this text\n";

const char kListHelp[] =
    "Usage: vondrel list [--json] [--codepage N] PKG\n"
    "\n"
    "Shows the default folder, the packing base folder, the number of entries and\n"
    "each entry's stored name and compressed size.\n"
    "\n"
    "Options:\n"
    "  --json                   JSON: default_dir, base_dir, count, signature, entries\n"
    "                           (name, name_hex with the stored bytes, compressed)\n"
    "  --codepage N             code page the names are shown from (default: 936)\n"
    "  -h, --help               this text\n";

const char kTestHelp[] =
    "Usage: vondrel test [--codepage N] PKG\n"
    "\n"
    "Inflates every entry and checks its data (complete stream, Adler-32) and its\n"
    "name. Writes nothing. Exit status 1 when any entry is damaged, truncated or\n"
    "unsafe.\n"
    "\n"
    "Options:\n"
    "  --codepage N             code page the names are shown from (default: 936)\n"
    "  -h, --help               this text\n";

const char kExtractHelp[] =
    "Usage: vondrel extract PKG [-d DIR] [OPTIONS]\n"
    "\n"
    "Extracts every file of the package below DIR. A package with a damaged entry\n"
    "list or an unsafe name is refused before anything is written; an existing\n"
    "file is only replaced once its new content is complete.\n"
    "\n"
    "Options:\n"
    "  -d, --dir DIR            where to extract (default: the package's default\n"
    "                           folder on Windows, the current folder elsewhere)\n"
    "  --overwrite ask|always|never\n"
    "                           existing files: ask on the terminal (the default when\n"
    "                           stdin is a terminal), replace them, or keep them (the\n"
    "                           default otherwise)\n"
    "  --codepage 936|N|raw     code page the names are decoded from (default: 936\n"
    "                           on Linux and macOS; raw, the bytes as they are, on\n"
    "                           Windows)\n"
    "  -v, --verbose            one line per file\n"
    "  -h, --help               this text\n";

// The one argument a command takes.
std::string One(const TParsedArgs& a, const char* what) {
  if (a.positional.empty()) throw EUsage(std::string("missing ") + what);
  if (a.positional.size() > 1) throw EUsage("unexpected argument " + DisplayNative(a.positional[1]));
  return a.positional[0];
}

int CmdPack(const std::vector<std::string>& args, TConsole& console) {
  const TParsedArgs a = ParseArgs(args, {{"output", 'o', true}, {"stub", 0, true}, {"default-dir", 0, true},
                                         {"base-dir", 0, true}, {"codepage", 0, true}, {"help", 'h', false}});
  if (a.Has("help")) {
    console.Out(kPackHelp);
    return kExitOk;
  }
  TPackOptions o;
  o.folder = One(a, "FOLDER");
  if (!a.Has("output")) throw EUsage("missing -o OUT.exe");
  o.output = a.Get("output");
  if (o.output.empty()) throw EUsage("-o needs a file name");
  o.stub = a.Get("stub");
  if (a.Has("stub") && o.stub.empty()) throw EUsage("--stub needs a file name");
  o.haveDefaultDir = a.Has("default-dir");
  o.defaultDir = a.Get("default-dir");
  o.haveBaseDir = a.Has("base-dir");
  o.baseDir = a.Get("base-dir");
  if (a.Has("codepage")) o.codePage = ParseCodePage(a.Get("codepage"));
  Pack(o, console);
  return kExitOk;
}

int CmdList(const std::vector<std::string>& args, TConsole& console) {
  const TParsedArgs a = ParseArgs(args, {{"json", 0, false}, {"codepage", 0, true}, {"help", 'h', false}});
  if (a.Has("help")) {
    console.Out(kListHelp);
    return kExitOk;
  }
  TListOptions o;
  o.package = One(a, "PKG");
  o.json = a.Has("json");
  if (a.Has("codepage")) o.codePage = ParseCodePage(a.Get("codepage"));
  List(o, console);
  return kExitOk;
}

int CmdTest(const std::vector<std::string>& args, TConsole& console) {
  const TParsedArgs a = ParseArgs(args, {{"codepage", 0, true}, {"help", 'h', false}});
  if (a.Has("help")) {
    console.Out(kTestHelp);
    return kExitOk;
  }
  TVerifyOptions o;
  o.package = One(a, "PKG");
  if (a.Has("codepage")) o.codePage = ParseCodePage(a.Get("codepage"));
  Verify(o, console);
  return kExitOk;
}

int CmdExtract(const std::vector<std::string>& args, TConsole& console) {
  const TParsedArgs a = ParseArgs(args, {{"dir", 'd', true}, {"overwrite", 0, true}, {"codepage", 0, true},
                                         {"verbose", 'v', false}, {"help", 'h', false}});
  if (a.Has("help")) {
    console.Out(kExtractHelp);
    return kExitOk;
  }
  TExtractOptions o;
  o.package = One(a, "PKG");
  o.haveDir = a.Has("dir");
  o.dir = a.Get("dir");
  if (o.haveDir && o.dir.empty()) throw EUsage("-d needs a folder");
  if (a.Has("overwrite")) {
    const std::string m = a.Get("overwrite");
    o.haveOverwrite = true;
    if (m == "ask") o.overwrite = TOverwriteMode::Ask;
    else if (m == "always") o.overwrite = TOverwriteMode::Always;
    else if (m == "never") o.overwrite = TOverwriteMode::Never;
    else throw EUsage("--overwrite takes ask, always or never, not " + DisplayNative(m));
  }
  if (a.Has("codepage")) {
    o.haveCodePage = true;
    const std::string cp = a.Get("codepage");
    if (cp == "raw") o.mapping.raw = true;
    else o.mapping.codePage = ParseCodePage(cp);
  }
  o.verbose = a.Has("verbose");
  Extract(o, console);
  return kExitOk;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TConsole& console) {
  std::string command = args.empty() ? std::string() : args[0];
  try {
    if (args.empty()) throw EUsage("missing command");
    if (command == "-h" || command == "--help" || command == "help") {
      if (args.size() > 1) return RunCli({args[1], "--help"}, console);
      console.Out(kToolHelp);
      return kExitOk;
    }
    if (command == "--version" || command == "-V") {
      console.Out(std::string("vondrel ") + VONDREL_VERSION + "\n");
      return kExitOk;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "pack") return CmdPack(rest, console);
    if (command == "list") return CmdList(rest, console);
    if (command == "test") return CmdTest(rest, console);
    if (command == "extract") return CmdExtract(rest, console);
    const std::string shown = DisplayNative(command);
    command.clear();
    throw EUsage("unknown command " + shown);
  } catch (const EUsage& e) {
    const std::string who = command.empty() || command[0] == '-' ? "vondrel" : "vondrel " + command;
    const std::string help = who == "vondrel" ? "vondrel --help" : who + " --help";
    console.Err(who + ": " + e.what() + " (see '" + help + "')\n");
    return kExitUsage;
  } catch (const std::exception& e) {
    console.Err("vondrel: " + DescribeError(e, std::string()) + "\n");
    return kExitFailure;
  }
}

}  // namespace cli
