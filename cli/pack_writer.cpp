#include "cli/pack_writer.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/errors.h"
#include "cli/text.h"
#include "engine/package.h"
#include "os/os.h"
#include "util/errors.h"

namespace cli {

namespace {

constexpr size_t kChunk = 1 << 20;

class TDeflater {
 public:
  TDeflater() {
    if (deflateInit(&z_, 9) != Z_OK) throw vondrel::EOutOfMemory();
  }
  ~TDeflater() { deflateEnd(&z_); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  void Feed(const uint8_t* data, size_t n, bool finish, std::string& out) {
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    for (;;) {
      uint8_t buf[64 * 1024];
      z_.next_out = buf;
      z_.avail_out = sizeof buf;
      const int r = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (r == Z_STREAM_ERROR) throw vondrel::EOutOfMemory();
      out.append(reinterpret_cast<const char*>(buf), sizeof buf - z_.avail_out);
      if (finish ? r == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) break;
    }
  }

 private:
  z_stream z_{};
};

void PutLe32(std::string& s, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}

struct TResult {
  bool done = false;
  std::string stream;
  uint64_t inBytes = 0;
  uint64_t cost = 0;
  std::exception_ptr error;
};

// Workers compress the files in order of the plan, each reserving its size
// from a memory budget first. Reservations are granted in plan order, so the
// budget can never be held by results waiting behind one that cannot start.
class TCompressPool {
 public:
  TCompressPool(const TPackPlan& plan, unsigned workers, uint64_t budget)
      : plan_(plan), results_(plan.files.size()), budget_(budget ? budget : 1) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~TCompressPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      abort_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Waits for entry i; the caller hands it back with Release.
  TResult& Wait(size_t i) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return results_[i].done; });
    return results_[i];
  }
  void Release(size_t i) {
    {
      std::lock_guard<std::mutex> lock(m_);
      inFlight_ -= results_[i].cost;
      std::string().swap(results_[i].stream);
    }
    cv_.notify_all();
  }

 private:
  void Work() {
    for (;;) {
      size_t i;
      uint64_t cost;
      {
        std::unique_lock<std::mutex> lock(m_);
        if (abort_ || next_ >= results_.size()) return;
        i = next_++;
        cost = std::min<uint64_t>(plan_.files[i].size + 1024, budget_);
        cv_.wait(lock, [&] { return abort_ || (granted_ == i && (inFlight_ == 0 || inFlight_ + cost <= budget_)); });
        if (abort_) return;
        ++granted_;
        inFlight_ += cost;
        results_[i].cost = cost;
      }
      cv_.notify_all();
      TResult r;
      try {
        r.stream = CompressFile(plan_.files[i].source, r.inBytes);
      } catch (...) {
        r.error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        results_[i].stream.swap(r.stream);
        results_[i].inBytes = r.inBytes;
        results_[i].error = r.error;
        results_[i].done = true;
      }
      cv_.notify_all();
    }
  }

  const TPackPlan& plan_;
  std::vector<TResult> results_;
  const uint64_t budget_;
  std::mutex m_;
  std::condition_variable cv_;
  size_t next_ = 0, granted_ = 0;
  uint64_t inFlight_ = 0;
  bool abort_ = false;
  std::vector<std::thread> threads_;
};

std::string LimitText(int64_t limit) {
  return limit == 0x7FFFFFFF ? "the format's 2 GiB limit" : "the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

std::string CompressFile(const std::string& path, uint64_t& bytesRead) {
  os::InputFile in(path);
  TDeflater deflater;
  std::string out;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kChunk]);
  int64_t pos = 0;
  bytesRead = 0;
  for (;;) {
    const size_t got = in.ReadAt(pos, buf.get(), kChunk);
    deflater.Feed(buf.get(), got, got == 0, out);
    if (got == 0) break;
    pos += static_cast<int64_t>(got);
    bytesRead += got;
    if (out.size() > 0x7FFFFFF0u) throw vondrel::EError("the file is too large for a package");
  }
  return out;
}

TPackStats WritePackage(const TPackPlan& plan, const TPackOptions& o, const std::string& stubPath,
                        const TPackProgress& progress) {
  TPackStats stats;
  const std::string outDisplay = DisplayNative(o.output);
  const int64_t textLen = static_cast<int64_t>(plan.folderText.size());
  if (plan.files.size() > 0x7FFFFFFFu) throw EFailure(outDisplay + ": too many files for one package");

  // The stub, read whole before the output exists (it may be the same file).
  std::string stub;
  try {
    os::InputFile in(stubPath);
    const int64_t size = in.Size();
    if (size > 0x7FFFFFFF) throw EFailure(DisplayNative(stubPath) + ": too large for a stub");
    stub.resize(static_cast<size_t>(size));
    if (in.ReadAt(0, &stub[0], stub.size()) != stub.size()) throw vondrel::EReadError();
  } catch (const EFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw EFailure(DescribeError(e, DisplayNative(stubPath)));
  }

  try {
    os::OutputFile out(o.output);
    out.Write(stub.data(), stub.size());
    std::string head;
    PutLe32(head, static_cast<int32_t>(plan.files.size()));
    out.Write(head.data(), head.size());
    int64_t blockLen = 4;
    {
      unsigned workers = o.workers ? o.workers : std::thread::hardware_concurrency();
      if (workers == 0) workers = 2;
      workers = std::min<unsigned>(std::min<unsigned>(workers, 16), static_cast<unsigned>(std::max<size_t>(plan.files.size(), 1)));
      TCompressPool pool(plan, workers, o.memoryBudget);
      for (size_t i = 0; i < plan.files.size(); ++i) {
        const TPackFile& f = plan.files[i];
        TResult& r = pool.Wait(i);
        if (r.error) {
          try {
            std::rethrow_exception(r.error);
          } catch (const std::exception& e) {
            throw EFailure(DescribeError(e, DisplayNative(f.source)));
          }
        }
        const int64_t entryLen = 8 + static_cast<int64_t>(f.stored.size()) + static_cast<int64_t>(r.stream.size());
        if (textLen + blockLen + entryLen + 12 > o.sizeLimit)
          throw EFailure(outDisplay + ": the package would pass " + LimitText(o.sizeLimit) + " at " +
                         DisplayNative(f.source) + " (file " + std::to_string(i + 1) + " of " +
                         std::to_string(plan.files.size()) + "); pack fewer or smaller files");
        std::string entry;
        PutLe32(entry, static_cast<int32_t>(r.stream.size()));
        PutLe32(entry, static_cast<int32_t>(f.stored.size()));
        entry += f.stored;
        out.Write(entry.data(), entry.size());
        out.Write(r.stream.data(), r.stream.size());
        blockLen += entryLen;
        stats.files++;
        stats.inBytes += r.inBytes;
        pool.Release(i);
        if (progress) progress(stats.files, stats.inBytes, f.display);
      }
    }
    std::string tail;
    PutLe32(tail, static_cast<int32_t>(blockLen));
    tail += plan.folderText;
    PutLe32(tail, static_cast<int32_t>(textLen));
    PutLe32(tail, static_cast<int32_t>(vondrel::kPackageSignature));
    if (textLen + blockLen + 12 > o.sizeLimit)
      throw EFailure(outDisplay + ": the package would pass " + LimitText(o.sizeLimit));
    out.Write(tail.data(), tail.size());
    out.Commit();
    stats.packageBytes = static_cast<uint64_t>(blockLen + 4 + textLen + 8);
    stats.outBytes = stub.size() + stats.packageBytes;
  } catch (const EFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw EFailure(DescribeError(e, outDisplay));
  }
  return stats;
}

}  // namespace cli
