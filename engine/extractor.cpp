#include "engine/extractor.h"

#include <memory>

#include "engine/messages.h"
#include "engine/prefetch.h"
#include "util/errors.h"
#include "util/folders.h"
#include "util/inflate.h"

namespace vondrel {

namespace {
// Boxes for an extractor nobody gave any: every question is answered No.
class SilentBoxes : public os::MessageBoxes {
 public:
  int Show(const std::string&, const std::string&, unsigned flags) override {
    return (flags & 0x0F) == os::kMbYesNo ? os::kIdNo : os::kIdOk;
  }
};
SilentBoxes g_silentBoxes;

// The relative part with this system's separators.
std::string DefaultMapName(const std::string& relative) {
  std::string out = relative;
  for (size_t i = 0; i < out.size(); ++i)
    if (relative[i] == '\\' && !os::IsTrailByte(relative, i)) out[i] = os::kPathSep;
  return out;
}

class FileSink : public TSink {
 public:
  explicit FileSink(os::OutputFile& f) : file_(f) {}
  void Write(const void* data, size_t n) override { file_.Write(data, n); }

 private:
  os::OutputFile& file_;
};

constexpr size_t kReadChunk = 256 * 1024;
// Entries up to this size are inflated ahead on a second thread; larger ones
// stream through a fixed buffer, so memory stays bounded whatever the entry.
constexpr size_t kMaxPrefetchedEntry = 4 << 20;
constexpr size_t kPrefetchBudget = 16 << 20;
}  // namespace

TExtractor::TExtractor(os::MessageBoxes* boxes) : TExtractor(os::OwnPath(), boxes) {}

TExtractor::TExtractor(const std::string& path, os::MessageBoxes* boxes)
    : FStream(new os::InputFile(path)), FBoxes(boxes ? boxes : &g_silentBoxes), FMapName(DefaultMapName) {
  LoadTail();
}

TExtractor::~TExtractor() = default;

// After LoadTail on a damaged tail: FTextLen is the N read (0 when N <= 0);
// when the folder text would start before the file, both folders are empty;
// FCount is 0 when B or K cannot be read inside the file, and never more than
// the entry block could hold, so it is always a safe progress maximum. Runs
// check the structure again and refuse what does not fit.
void TExtractor::LoadTail() {
  const std::string text = ReadFolderText();
  const size_t p = text.find(';');
  if (p == std::string::npos) {
    FDestDir.clear();
    FBaseDir = text;
  } else {
    FDestDir = text.substr(0, p);
    FBaseDir = text.substr(p + 1);
  }
  FCount = ReadEntryCount();
}

std::string TExtractor::ReadFolderText() {
  const int64_t size = FStream->Size();
  int32_t n = 0;
  if (!ReadInt32At(*FStream, size - 8, n) || n <= 0) {
    FTextLen = 0;
    std::string temp = GetTempDir();
    if (!temp.empty()) temp.pop_back();
    return temp;
  }
  FTextLen = n;
  const int64_t start = size - 8 - n;
  if (start < 0) return std::string();  // a length larger than the file: nothing to read
  if (n > kMaxTextBytes) return std::string();  // never a real folder text; runs refuse it
  std::string text(static_cast<size_t>(n), '\0');
  text.resize(FStream->ReadAt(start, &text[0], text.size()));
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

int32_t TExtractor::ReadEntryCount() {
  const int64_t size = FStream->Size();
  const int64_t bPos = size - (static_cast<int64_t>(FTextLen) + 12);
  int32_t b = 0, k = 0;
  if (!ReadInt32At(*FStream, bPos, b) || b < 4) return 0;
  if (!ReadInt32At(*FStream, bPos - b, k) || k < 0) return 0;
  const int64_t fits = (static_cast<int64_t>(b) - 4) / 8;
  return k > fits ? static_cast<int32_t>(fits) : k;
}

bool TExtractor::IsPackage() const {
  int32_t sig = 0;
  return ReadInt32At(*FStream, FStream->Size() - 4, sig) && static_cast<uint32_t>(sig) == kPackageSignature;
}

std::vector<TEntryInfo> TExtractor::Entries() const {
  const int64_t size = FStream->Size();
  const int64_t bPos = size - (static_cast<int64_t>(FTextLen) + 12);
  int32_t b = 0, k = 0;
  if (size - 8 - static_cast<int64_t>(FTextLen) < 0 || !ReadInt32At(*FStream, bPos, b))
    throw EBadPackage("Damaged package: the folder text lies outside the file");
  if (static_cast<int64_t>(FTextLen) + b + 12 > 0x7FFFFFFF)
    throw EBadPackage("Damaged package: its entries claim more than 2 GiB");
  if (FTextLen > kMaxTextBytes)
    throw EBadPackage("Damaged package: the folder text claims " + std::to_string(FTextLen) + " bytes");
  if (b < 4 || !ReadInt32At(*FStream, bPos - b, k))
    throw EBadPackage("Damaged package: the entry block lies outside the file");
  if (k <= 0) return {};
  return ScanEntries(*FStream, bPos - b + 4, bPos, k);
}

void TExtractor::Execute() {
  if (!IsPackage()) {
    FBoxes->Show(kMsgNotPackage, kAppTitle, os::kMbOk | os::kMbIconInformation);
    return;
  }
  if (ExtractAll()) FBoxes->Show(kMsgDone, kAppTitle, os::kMbOk | os::kMbIconInformation);
}

bool TExtractor::ExtractAll() {
  // Every header and name is checked before the first byte is written.
  const std::vector<TEntryInfo> entries = Entries();
  std::vector<std::string> relatives(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string why = CheckStoredName(entries[i].name, FBaseDir, relatives[i]);
    if (!why.empty())
      throw EBadPackage("Unsafe file name in package: " + entries[i].name + " (" + why + ")");
  }
  lastFolder_.clear();
  TEntryPrefetcher prefetcher(*FStream, entries, kMaxPrefetchedEntry, kPrefetchBudget);
  for (size_t i = 0; i < entries.size(); ++i) {
    TPrefetched item = prefetcher.Next();
    ExtractEntry(entries[i], relatives[i], item);
    if (FStop) break;
  }
  return true;
}

namespace {
uint64_t WriteContent(os::OutputFile& out, TPrefetched& item, bool& complete) {
  const uint64_t size = item.content.size;
  complete = item.content.complete;
  if (size) out.Write(item.content.bytes.get(), item.content.size);
  // Handed back (or released) before the questions of this entry.
  if (item.owner) item.owner->Recycle(std::move(item.content));
  item.content = TBuffer();
  return size;
}
}  // namespace

// Inflates an entry too large to hold whole straight into its file.
uint64_t TExtractor::StreamEntry(const TEntryInfo& entry, os::OutputFile& out, bool& complete) {
  FileSink sink(out);
  TInflater inflater;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kReadChunk]);
  int64_t left = entry.compressed, pos = entry.dataOffset;
  while (left > 0 && !inflater.Finished()) {
    const size_t want = static_cast<size_t>(left < static_cast<int64_t>(kReadChunk) ? left : kReadChunk);
    if (FStream->ReadAt(pos, buf.get(), want) != want) throw EReadError();
    inflater.Feed(buf.get(), want, sink);
    pos += static_cast<int64_t>(want);
    left -= static_cast<int64_t>(want);
  }
  complete = inflater.Finished();
  return inflater.TotalOut();
}

void TExtractor::ExtractEntry(const TEntryInfo& entry, const std::string& relative, TPrefetched& item) {
  const std::string target = FDestDir + os::kPathSep + FMapName(relative);
  // The folder comes first: the entry is inflated straight into a new file there.
  const std::string folder = FolderPart(target);
  if (folder != lastFolder_) {
    if (!DirExists(folder)) ForceDirs(folder);
    lastFolder_ = folder;
  }

  os::OutputFile out(target);
  if (item.error) std::rethrow_exception(item.error);
  bool complete = false;
  const uint64_t size = item.inMemory ? WriteContent(out, item, complete) : StreamEntry(entry, out, complete);
  // A stream cut short would be saved as a shortened file and reported as
  // done; the run refuses it instead, and the temporary file goes.
  if (!complete)
    throw EBadPackage("Damaged package: entry " + std::to_string(entry.index) + " is cut short: " + entry.name);

  if (FOnProgress) FOnProgress(FileNamePart(entry.name), entry.index);

  bool write = true;
  if (os::FileExists(target) && !FOverwrite) {
    const std::string question = kMsgExistsBefore + FileNamePart(target) + kMsgExistsAfter;
    write = FBoxes->Show(question, kAppTitle, os::kMbYesNo | os::kMbIconQuestion) == os::kIdYes;
  }
  if (write)
    out.Commit();
  else
    out.Discard();

  if (FOnEntryDone) {
    TEntryOutcome o;
    o.index = entry.index;
    o.target = target;
    o.size = size;
    o.compressed = entry.compressed;
    o.written = write;
    FOnEntryDone(o);
  }
}

}  // namespace vondrel
