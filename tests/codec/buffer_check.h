// Test support: calls a caller-buffer function on a buffer of an exact capacity with a guard region
// behind it, and reports what it wrote, whether it stayed inside, and whether it cleared the rest.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

namespace codec_test {

constexpr std::size_t kGuardSize = 32;
constexpr char kFill = 0x5A;

struct BufferCall {
  int result = 0;
  std::string text;            // the bytes up to the first zero within capacity
  bool terminated = false;     // a zero byte lies within capacity
  bool rest_cleared = false;   // every byte after the text, up to capacity, is zero
  bool untouched = false;      // every byte of the buffer still holds its fill
  bool guard_intact = false;   // nothing was written behind capacity
};

// `call(out, capacity)` runs the function under test.
template <class Call>
BufferCall call_with_buffer(std::size_t capacity, Call call) {
  const std::size_t total = capacity + kGuardSize;
  std::unique_ptr<char[]> storage(new char[total]);
  for (std::size_t i = 0; i < total; ++i) storage[i] = kFill;

  BufferCall r;
  r.result = call(storage.get(), capacity);

  std::size_t end = 0;
  while (end < capacity && storage[end] != '\0') ++end;
  r.text.assign(storage.get(), end);
  r.terminated = end < capacity;
  r.rest_cleared = true;
  for (std::size_t i = end; i < capacity; ++i) r.rest_cleared = r.rest_cleared && storage[i] == '\0';
  r.untouched = true;
  for (std::size_t i = 0; i < capacity; ++i) r.untouched = r.untouched && storage[i] == kFill;
  r.guard_intact = true;
  for (std::size_t i = capacity; i < total; ++i) r.guard_intact = r.guard_intact && storage[i] == kFill;
  return r;
}

// Builds a byte string from byte values.
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace codec_test
