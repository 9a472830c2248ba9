// Wide text for the Windows API. A string type of its own (by its allocator)
// so that only the members the program uses are compiled in, rather than the
// runtime's whole prebuilt std::wstring (about 35 KB of the small extractor).
#pragma once
#include <memory>
#include <string>

namespace vondrel {

template <class T>
struct TWideAllocator {
  using value_type = T;
  TWideAllocator() = default;
  template <class U>
  TWideAllocator(const TWideAllocator<U>&) {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  template <class U>
  bool operator==(const TWideAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const TWideAllocator<U>&) const { return false; }
};

using WString = std::basic_string<wchar_t, std::char_traits<wchar_t>, TWideAllocator<wchar_t>>;

}  // namespace vondrel
