// Base64 and quoted-printable decoding: raw bytes back from their transfer encodings, still in the
// sender's character code.
#include "codec/transfer_decoding.h"

#include <array>
#include <cstring>

namespace {

// Base64 character values; "=", every character outside the alphabet and a missing character of a
// short last group all count as 0.
constexpr std::array<unsigned char, 256> make_base64_values() {
  std::array<unsigned char, 256> values{};
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (unsigned char i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  return values;
}

constexpr std::array<unsigned char, 256> kBase64Values = make_base64_values();

unsigned base64_value(std::string_view text, std::size_t pos) {
  return pos < text.size() ? kBase64Values[static_cast<unsigned char>(text[pos])] : 0;
}

// Letters from A (either case) count from 10; everything else counts from "0". No check that the
// character is a hexadecimal digit.
int hex_value(unsigned char x) { return x >= 0x41 && x <= 0x7F ? (x & 0xDF) - 0x37 : x - 0x30; }

}  // namespace

namespace codec {

std::size_t minimum_decode_capacity(std::size_t length) {
  // floor(0.75 * length), computed without floating point or overflow
  return length / 4 * 3 + length % 4 * 3 / 4 + 1;
}

std::size_t decode_base64_into(std::string_view text, ByteSink& sink) {
  const std::size_t start = sink.size();
  std::size_t produced = 0;
  unsigned char last = 0;
  unsigned char before_last = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += 4) {
    const unsigned c0 = base64_value(text, pos);
    const unsigned c1 = base64_value(text, pos + 1);
    const unsigned c2 = base64_value(text, pos + 2);
    const unsigned c3 = base64_value(text, pos + 3);
    const unsigned char bytes[3] = {
        static_cast<unsigned char>((c0 << 2) | (c1 >> 4)),
        static_cast<unsigned char>(((c1 & 0x0F) << 4) | (c2 >> 2)),
        static_cast<unsigned char>(((c2 & 0x03) << 6) | c3),
    };
    for (const unsigned char b : bytes) sink.put(b);
    produced += 3;
    before_last = bytes[1];
    last = bytes[2];
  }
  // Padding is not counted: up to two zero bytes at the end of the data are taken back instead.
  if (produced > 0 && last == 0) produced -= before_last == 0 ? 2 : 1;
  sink.truncate(start + produced);
  return sink.size() - start;
}

std::size_t decode_quoted_printable_into(std::string_view text, ByteSink& sink) {
  const std::size_t start = sink.size();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b != '=') {
      sink.put(b);
      ++pos;
      continue;
    }
    if (pos + 2 >= text.size()) break;  // an escape cut short by the end of the text is dropped
    const auto high = static_cast<unsigned char>(text[pos + 1]);
    const auto low = static_cast<unsigned char>(text[pos + 2]);
    pos += 3;
    if (high == '\r' || high == '\n') continue;  // soft line break: "=" and the next two bytes go
    sink.put(static_cast<unsigned char>((hex_value(high) * 16 + hex_value(low)) & 0xFF));
  }
  return sink.size() - start;
}

void decode_base64_to(std::string_view text, std::string& out) {
  // The same decoding as decode_base64_into, written straight into the string: this runs once per
  // line of every base64 body, so it avoids the sink's per-byte checks.
  const std::size_t groups = (text.size() + 3) / 4;
  if (groups == 0) return;
  const std::size_t start = out.size();
  out.resize(start + groups * 3);
  auto* o = reinterpret_cast<unsigned char*>(out.data() + start);
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t whole = text.size() / 4;
  for (std::size_t g = 0; g < whole; ++g, s += 4, o += 3) {
    const unsigned c0 = kBase64Values[s[0]], c1 = kBase64Values[s[1]], c2 = kBase64Values[s[2]],
                   c3 = kBase64Values[s[3]];
    o[0] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
    o[1] = static_cast<unsigned char>(((c1 & 0x0F) << 4) | (c2 >> 2));
    o[2] = static_cast<unsigned char>(((c2 & 0x03) << 6) | c3);
  }
  if (whole < groups) {
    const std::size_t pos = whole * 4;
    const unsigned c0 = base64_value(text, pos), c1 = base64_value(text, pos + 1),
                   c2 = base64_value(text, pos + 2), c3 = base64_value(text, pos + 3);
    o[0] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
    o[1] = static_cast<unsigned char>(((c1 & 0x0F) << 4) | (c2 >> 2));
    o[2] = static_cast<unsigned char>(((c2 & 0x03) << 6) | c3);
  }
  // Padding is not counted: up to two zero bytes at the end of the data are taken back instead.
  std::size_t produced = groups * 3;
  const auto* data = reinterpret_cast<const unsigned char*>(out.data() + start);
  if (data[produced - 1] == 0) produced -= data[produced - 2] == 0 ? 2 : 1;
  out.resize(start + produced);
}

void decode_quoted_printable_to(std::string_view text, std::string& out) {
  ByteSink sink(out);
  decode_quoted_printable_into(until_zero(text), sink);
}

}  // namespace codec

int decode_base64_n(const char* text, std::size_t length, char* out, std::size_t capacity) {
  if (out == nullptr || (text == nullptr && length > 0)) return -1;
  if (capacity < codec::minimum_decode_capacity(length)) return -1;
  std::memset(out, 0, capacity);
  codec::ByteSink sink(out, capacity);
  return static_cast<int>(codec::decode_base64_into(std::string_view(text, length), sink));
}

int decode_base64(const char* text, char* out, std::size_t capacity) {
  if (text == nullptr) return -1;
  return decode_base64_n(text, std::strlen(text), out, capacity);
}

int decode_quoted_printable(const char* text, char* out, std::size_t capacity) {
  if (text == nullptr || out == nullptr) return -1;
  const std::size_t length = std::strlen(text);
  if (capacity < codec::minimum_decode_capacity(length)) return -1;
  std::memset(out, 0, capacity);
  codec::ByteSink sink(out, capacity);
  return static_cast<int>(codec::decode_quoted_printable_into(std::string_view(text, length), sink));
}
