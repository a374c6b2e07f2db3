// Splits a fuzzer's input into the few choices a target makes (a mode, a capacity) and the bytes it
// decodes, and copies those bytes into heap buffers of exactly their size, so that AddressSanitizer's
// red zone sits right after the last byte and any read past the end is caught.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next byte of the input, or 0 when it is used up.
  std::uint8_t TakeByte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

  // A buffer capacity, spread so that the interesting sizes come up often: tiny ones, the ones just
  // below and above `needed` (the size a valid result wants), generous ones and any up to 64 KiB.
  std::size_t TakeCapacity(std::size_t needed) {
    const std::uint8_t mode = TakeByte();
    const std::size_t value = static_cast<std::size_t>(TakeByte()) << 8 | TakeByte();
    switch (mode % 4) {
      case 0: return value % 32;
      case 1: {
        const std::size_t delta = value % 64;
        return delta < 32 ? (needed > 32 - delta ? needed - (32 - delta) : 0) : needed + (delta - 32);
      }
      case 2: return needed * 2 + value % 1024;
      default: return value;
    }
  }

  // What is left, as a view (valid while the fuzzer's buffer is).
  std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// The bytes in a heap buffer of exactly their size (no terminating zero).
inline std::unique_ptr<char[]> ExactCopy(std::string_view bytes) {
  auto copy = std::make_unique<char[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

// The bytes cut at their first zero, plus one terminating zero, in a buffer of exactly that size:
// the zero-terminated text a C caller would pass.
inline std::unique_ptr<char[]> ExactCString(std::string_view bytes) {
  const std::size_t length = std::min(bytes.find('\0'), bytes.size());
  auto copy = std::make_unique<char[]>(length + 1);
  if (length != 0) std::memcpy(copy.get(), bytes.data(), length);
  copy[length] = '\0';
  return copy;
}

// An output buffer of exactly `capacity` bytes, filled with a byte no decoder writes by accident,
// so a target can tell what was written and what was cleared.
constexpr char kFill = static_cast<char>(0xA5);
inline std::unique_ptr<char[]> FilledBuffer(std::size_t capacity) {
  auto buffer = std::make_unique<char[]>(capacity);
  if (capacity != 0) std::memset(buffer.get(), kFill, capacity);
  return buffer;
}

// Stops the run with a crash the fuzzer records, naming the broken contract.
[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, what);
  std::abort();
}


}  // namespace fuzz

// Checks a contract of the code under test.
#define FUZZ_REQUIRE(condition) \
  ((condition) ? (void)0 : ::fuzz::Broken(#condition, __FILE__, __LINE__))
