// Fuzz target: decode_quoted_printable with a random capacity, on a zero-terminated text in a buffer
// of exactly its size. Same checks as the base64 target.
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/transfer_decoding.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::size_t guess = input.Rest().size() > 3 ? input.Rest().size() - 3 : 0;
  const std::size_t capacity = input.TakeCapacity(guess * 3 / 4 + 1);
  auto text = fuzz::ExactCString(input.Rest());
  const std::size_t length = std::strlen(text.get());
  auto out = fuzz::FilledBuffer(capacity);

  const int n = decode_quoted_printable(text.get(), out.get(), capacity);
  if (capacity < length * 3 / 4 + 1) {
    FUZZ_REQUIRE(n == -1);
    for (std::size_t i = 0; i < capacity; ++i) FUZZ_REQUIRE(out[i] == fuzz::kFill);
    return 0;
  }
  FUZZ_REQUIRE(n >= 0 && static_cast<std::size_t>(n) < capacity);
  for (std::size_t i = static_cast<std::size_t>(n); i < capacity; ++i) FUZZ_REQUIRE(out[i] == '\0');

  std::string unlimited;
  codec::decode_quoted_printable_to(std::string_view(text.get(), length), unlimited);
  if (unlimited.size() < capacity) FUZZ_REQUIRE(unlimited == std::string_view(out.get(), static_cast<std::size_t>(n)));
  return 0;
}
