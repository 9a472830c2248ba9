// The small stream layer the engine works with: a growable memory stream and
// the sink interface that inflation writes to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vondrel {

// Where inflated bytes go.
class TSink {
 public:
  virtual ~TSink() = default;
  virtual void Write(const void* data, size_t n) = 0;
};

// A growable buffer with a position. Growth failing raises
// EStreamOutOfMemory ("Out of memory while expanding memory stream").
class TMemoryStream : public TSink {
 public:
  void Write(const void* data, size_t n) override;
  size_t Read(void* data, size_t n);
  void Clear();
  void SetPosition(size_t pos) { pos_ = pos; }
  size_t Position() const { return pos_; }
  size_t Size() const { return bytes_.size(); }
  const uint8_t* Data() const { return bytes_.data(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace vondrel
