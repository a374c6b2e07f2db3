// Fuzz target: decode_mime_header with a random target kind and capacity. A success must leave a
// zero-terminated text within the capacity; with a buffer large enough for any result it must agree
// with the string wrapper.
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/codec.h"
#include "codec/header_word_decoder.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const int targetKind = static_cast<int>(input.TakeByte() % 8) - 1;   // -1 .. 6; 4 converts
  const std::uint8_t roomyByte = input.TakeByte();
  const std::size_t guess = input.Rest().size() > 3 ? input.Rest().size() - 3 : 0;
  std::size_t capacity = input.TakeCapacity(guess + 1);
  auto text = fuzz::ExactCString(input.Rest());
  const std::size_t length = std::strlen(text.get());
  const std::size_t roomy = 4 * length + 1024;
  if (roomyByte % 4 == 0) capacity = roomy;
  auto out = fuzz::FilledBuffer(capacity);

  const int r = decode_mime_header(text.get(), out.get(), capacity, targetKind);
  FUZZ_REQUIRE(r == 1 || r == -1);
  std::size_t written = 0;
  if (r == 1) {
    if (capacity == 0) return 0;   // no room even for the terminating zero: nothing to check
    const void* zero = std::memchr(out.get(), 0, capacity);
    FUZZ_REQUIRE(zero != nullptr);
    written = static_cast<std::size_t>(static_cast<const char*>(zero) - out.get());
  }
  if (capacity >= roomy) {
    const auto wrapped = codec::decode_header_words(std::string_view(text.get(), length), targetKind,
                                                    charset::Unmappable::Substitute);
    FUZZ_REQUIRE(wrapped.has_value() == (r == 1));
    if (wrapped) FUZZ_REQUIRE(*wrapped == std::string_view(out.get(), written));
  }
  return 0;
}
