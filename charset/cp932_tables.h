// The cp932 tables that the converters read: made from ICU at build time by cp932_table_generator and
// compiled in as constant data, so that no process builds them. The builders that read ICU stay as the
// plain reference the baked tables must equal (and they make the tables in the generator itself).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "charset/jis_x0208_utf8.h"
#include "charset/unicode_conversion.h"

namespace unicode {

// What cp932 reads one code as: its UTF-8 (two or three bytes, none when the table lacks the code),
// and whether it is a character at all (false: U+FFFD).
struct Cp932Utf8Reading {
  char bytes[3];
  unsigned char length;
  bool character;
};

// The same for a loop that reads two bytes at a time: UTF-8 length in the low nibble of `sizes`, the
// cp932 length in bits 4-5, bit 6 set for a code that reads as no character; `sizes` 0: empty.
struct Cp932Utf8PairEntry {
  char bytes[3];
  unsigned char sizes;
};
static_assert(sizeof(Cp932Utf8PairEntry) == 4);

inline constexpr std::size_t kBmpSize = 0x10000;
inline constexpr std::size_t kRoundTripWords = kBmpSize / 64;
inline constexpr std::size_t kCp932Utf8PairCount = 128 * 256;       // (lead & 7F) << 8 | trail
inline constexpr std::size_t kCp932Utf8PairEntryCount = 256 * 256; // first << 8 | second

// The tables as ICU gives them at run time, each empty when ICU cannot open cp932.
std::vector<std::uint64_t> RoundTripBitsFromIcu();  // a bit for each BMP character that round-trips
std::vector<std::uint16_t> Cp932FormsOfBmpFromIcu(charset::Unmappable unmappable);  // as Cp932FormsOfBmp
std::vector<Cp932Utf8Reading> Cp932Utf8SinglesFromIcu();  // every byte alone, by byte
std::vector<Cp932Utf8Reading> Cp932Utf8PairsFromIcu();     // every pair, by (lead & 7F) << 8 | trail
// The two-byte table laid out from the readings above (both of their full sizes).
std::vector<Cp932Utf8PairEntry> Cp932Utf8PairEntriesFrom(const Cp932Utf8Reading* singles, const Cp932Utf8Reading* pairs);

// The baked tables.
namespace baked {
extern const std::uint64_t kRoundTripBits[kRoundTripWords];
extern const std::uint16_t kCp932FormsSubstituted[kBmpSize];
extern const std::uint16_t kCp932FormsKept[kBmpSize];
extern const Cp932Utf8Reading kCp932Utf8Singles[256];
extern const Cp932Utf8Reading kCp932Utf8Pairs[kCp932Utf8PairCount];
extern const Cp932Utf8PairEntry kCp932Utf8PairEntries[kCp932Utf8PairEntryCount];
}  // namespace baked

}  // namespace unicode

namespace charset::jis {

// The JIS X 0208 table laid out from the edge's two-byte table, as Utf8OfJisCodes gives it.
std::vector<unicode::Utf8OfCode> Utf8OfJisCodesFromEdgeTable();

namespace baked {
extern const unicode::Utf8OfCode kUtf8OfJisCodes[kJisCodeIndices];
}  // namespace baked

}  // namespace charset::jis
