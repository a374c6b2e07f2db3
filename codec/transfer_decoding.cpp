// Base64 and quoted-printable decoding: raw bytes back from their transfer encodings, still in the
// sender's character code. One decoder of each; the C buffer functions, the string forms and the sink
// forms only differ in where the bytes go.
#include "codec/transfer_decoding.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <cstring>

namespace {

// Base64 character values placed where they land in a group's 24 bits, one table per position in
// the group, so that a group decodes with four look-ups. "=", every character outside the alphabet
// and a missing character of a short last group all count as 0.
using GroupTable = std::array<std::uint32_t, 256>;

constexpr GroupTable make_group_table(int shift) {
  GroupTable values{};
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint32_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i << shift;
  return values;
}

constexpr GroupTable kFirst = make_group_table(18);
constexpr GroupTable kSecond = make_group_table(12);
constexpr GroupTable kThird = make_group_table(6);
constexpr GroupTable kFourth = make_group_table(0);

inline void put_group(std::uint32_t bits, unsigned char* o) {
  o[0] = static_cast<unsigned char>(bits >> 16);
  o[1] = static_cast<unsigned char>(bits >> 8);
  o[2] = static_cast<unsigned char>(bits);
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

std::size_t decode_base64_groups(std::string_view text, unsigned char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t whole = text.size() / 4;
  unsigned char* o = out;
  for (std::size_t g = 0; g < whole; ++g, s += 4, o += 3)
    put_group(kFirst[s[0]] | kSecond[s[1]] | kThird[s[2]] | kFourth[s[3]], o);
  const std::size_t rest = text.size() % 4;
  if (rest > 0) {
    std::uint32_t bits = kFirst[s[0]];
    if (rest > 1) bits |= kSecond[s[1]];
    if (rest > 2) bits |= kThird[s[2]];
    put_group(bits, o);
    o += 3;
  }
  return static_cast<std::size_t>(o - out);
}

std::size_t base64_counted_length(const unsigned char* bytes, std::size_t n) {
  if (n == 0 || bytes[n - 1] != 0) return n;
  return bytes[n - 2] != 0 ? n - 1 : n - 2;
}

// Decodes [s, e) into `o`, both moved on; stops at the end or at an "=" that has fewer than two bytes
// after it there (s then points at that "=").
void decode_quoted_printable_run(const char*& s, const char* e, unsigned char*& o) {
  while (s < e) {
    // Everything up to the next "=" is copied as it is.
    const void* eq = std::memchr(s, '=', static_cast<std::size_t>(e - s));
    const char* run_end = eq ? static_cast<const char*>(eq) : e;
    std::memcpy(o, s, static_cast<std::size_t>(run_end - s));
    o += run_end - s;
    s = run_end;
    if (s == e || e - s < 3) return;
    const auto high = static_cast<unsigned char>(s[1]);
    const auto low = static_cast<unsigned char>(s[2]);
    s += 3;
    if (high == '\r' || high == '\n') continue;  // soft line break: "=" and the next two bytes go
    *o++ = static_cast<unsigned char>((hex_value(high) * 16 + hex_value(low)) & 0xFF);
  }
}

std::size_t decode_quoted_printable_bytes(std::string_view text, unsigned char* out) {
  const char* s = text.data();
  unsigned char* o = out;
  decode_quoted_printable_run(s, s + text.size(), o);
  return static_cast<std::size_t>(o - out);  // an escape cut short by the end of the text is dropped
}

std::size_t decode_base64_into(std::string_view text, ByteSink& sink) {
  const std::size_t start = sink.size();
  // Decoded a slice at a time, so that a caller's buffer never needs room for a whole decode.
  constexpr std::size_t kSlice = 1024;  // characters, a multiple of 4
  unsigned char bytes[base64_group_bytes(kSlice)];
  unsigned char tail[2] = {1, 1};  // the last two decoded bytes; none yet
  std::size_t produced = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += kSlice) {
    const std::size_t n = decode_base64_groups(text.substr(pos, kSlice), bytes);
    for (std::size_t i = 0; i < n; ++i) sink.put(bytes[i]);
    produced += n;
    tail[0] = bytes[n - 2];
    tail[1] = bytes[n - 1];
  }
  if (produced > 0) produced -= 2 - base64_counted_length(tail, 2);
  sink.truncate(start + produced);
  return sink.size() - start;
}

std::size_t decode_quoted_printable_into(std::string_view text, ByteSink& sink) {
  const std::size_t start = sink.size();
  constexpr std::size_t kSlice = 1024;
  unsigned char bytes[kSlice];
  const char* s = text.data();
  const char* const e = s + text.size();
  while (s < e) {
    // A slice that ends inside an escape stops before it; the next slice starts there.
    const char* slice_end = e - s > static_cast<std::ptrdiff_t>(kSlice) ? s + kSlice : e;
    unsigned char* o = bytes;
    decode_quoted_printable_run(s, slice_end, o);
    for (const unsigned char* b = bytes; b < o; ++b) sink.put(*b);
    if (s < slice_end && slice_end == e) break;  // an escape cut short by the end of the text is dropped
  }
  return sink.size() - start;
}

void decode_base64_to(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + base64_group_bytes(text.size()));
  auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
  const std::size_t n = decode_base64_groups(text, bytes);
  out.resize(start + base64_counted_length(bytes, n));
}

void decode_quoted_printable_to(std::string_view text, std::string& out) {
  text = until_zero(text);
  const std::size_t start = out.size();
  out.resize(start + text.size());
  const std::size_t n = decode_quoted_printable_bytes(text, reinterpret_cast<unsigned char*>(out.data() + start));
  out.resize(start + n);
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
