// Fuzz target: convert_japanese_text with a random source kind, target kind and capacity. A result
// other than -1 must leave a zero-terminated text in the buffer with only zeros after it; with a
// buffer large enough for any result, the C form must agree with the string form.
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/sjis_conversion.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const int sourceKind = static_cast<int>(input.TakeByte() % 8) - 1;          // -1 .. 6
  const std::uint8_t targetByte = input.TakeByte();
  const int targetKind = targetByte < 224 ? 4 : static_cast<int>(targetByte % 8) - 1;
  const std::size_t guess = input.Rest().size() > 3 ? input.Rest().size() - 3 : 0;
  std::size_t capacity = input.TakeCapacity(guess + 1);
  auto text = fuzz::ExactCString(input.Rest());
  const std::size_t length = std::strlen(text.get());
  const std::size_t roomy = 4 * length + 1024;   // more than any conversion of `length` bytes needs
  if (input.Rest().empty() || targetByte % 16 == 0) capacity = roomy;
  auto out = fuzz::FilledBuffer(capacity);

  const int r = convert_japanese_text(sourceKind, text.get(), targetKind, out.get(), capacity);
  FUZZ_REQUIRE(r >= -1 && r <= 1);
  if (targetKind != 4) FUZZ_REQUIRE(r == -1);
  if (r == -1) return 0;
  if (capacity == 0) return 0;   // no room even for the terminating zero: nothing to check
  const void* zero = std::memchr(out.get(), 0, capacity);
  FUZZ_REQUIRE(zero != nullptr);
  const std::size_t written = static_cast<std::size_t>(static_cast<const char*>(zero) - out.get());
  for (std::size_t i = written; i < capacity; ++i) FUZZ_REQUIRE(out[i] == '\0');

  if (capacity >= roomy) {
    std::string unlimited;
    FUZZ_REQUIRE(codec::convert_japanese_text_to(sourceKind, std::string_view(text.get(), length), targetKind,
                                                  unlimited, charset::Unmappable::Substitute) == r);
    FUZZ_REQUIRE(unlimited.substr(0, std::min(unlimited.find('\0'), unlimited.size())) ==
                  std::string_view(out.get(), written));
  }
  return 0;
}
