// Writes the baked cp932 tables (cp932_tables.h) as a C++ file of constant arrays, read from the ICU
// this program is linked with:  cp932_table_generator OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unicode/uvernum.h>

#include "charset/cp932_tables.h"

namespace {

// Appends the numbers of `values` as an initialiser list, sixteen to a line.
template <typename T>
void WriteNumbers(std::ofstream& out, const std::vector<T>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The stream keeps std::hex until it is undone; without std::dec a later `sizes` of 35,
    // written with no 0x, would come out as 23.
    out << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << static_cast<std::uint64_t>(values[i]) << std::dec
        << (sizeof(T) == 8 ? "u," : ",");
  }
  out << "\n";
}

std::string Bytes(const char (&bytes)[3]) {
  char text[64];
  // The casts keep a byte such as E3 from being sign-extended to ffffffe3 where char is signed.
  // All three bytes are written, whatever length the entry has.
  std::snprintf(text, sizeof text, "{'\\x%02x', '\\x%02x', '\\x%02x'}", static_cast<unsigned char>(bytes[0]),
                static_cast<unsigned char>(bytes[1]), static_cast<unsigned char>(bytes[2]));
  return text;
}

void WriteReadings(std::ofstream& out, const std::vector<unicode::Cp932Utf8Reading>& readings) {
  // An entry's index is its position in the array, so empty entries are written too.
  for (const unicode::Cp932Utf8Reading& r : readings)
    out << "    {" << Bytes(r.bytes) << ", " << unsigned{r.length} << ", " << (r.character ? "true" : "false") << "},\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp932_table_generator OUTPUT.cpp\n");
    return 2;
  }
  const std::vector<std::uint64_t> roundTrip = unicode::RoundTripBitsFromIcu();
  const std::vector<std::uint16_t> substituted = unicode::Cp932FormsOfBmpFromIcu(charset::Unmappable::Substitute);
  const std::vector<std::uint16_t> kept = unicode::Cp932FormsOfBmpFromIcu(charset::Unmappable::Keep);
  const std::vector<unicode::Cp932Utf8Reading> singles = unicode::Cp932Utf8SinglesFromIcu();
  const std::vector<unicode::Cp932Utf8Reading> pairs = unicode::Cp932Utf8PairsFromIcu();
  // The readers return empty vectors when ICU cannot open cp932. This check must precede the next
  // step, which indexes both tables through bare pointers.
  if (roundTrip.size() != unicode::kRoundTripWords || substituted.size() != unicode::kBmpSize ||
      kept.size() != unicode::kBmpSize || singles.size() != 256 || pairs.size() != unicode::kCp932Utf8PairCount) {
    std::fprintf(stderr, "cp932_table_generator: ICU gives no cp932 converter\n");
    return 1;
  }
  // Merges both tables into one indexed by first << 8 | second: the code 82 A0 moves from
  // pairs[0x02A0] to entries[0x82A0].
  const std::vector<unicode::Cp932Utf8PairEntry> entries = unicode::Cp932Utf8PairEntriesFrom(singles.data(), pairs.data());
  const std::vector<unicode::Utf8OfCode> jisCodes = charset::jis::Utf8OfJisCodesFromEdgeTable();

  // Opened only after the tables are read, so a failure above leaves an existing output file as it
  // was. Binary mode keeps the line ends as LF on every platform.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Made by cp932_table_generator from ICU " << U_ICU_VERSION << "; not to be edited.\n"
      << "#include \"charset/cp932_tables.h\"\n\nnamespace unicode::baked {\n\n";
  out << "const std::uint64_t kRoundTripBits[kRoundTripWords] = {";
  WriteNumbers(out, roundTrip);
  out << "};\n\nconst std::uint16_t kCp932FormsSubstituted[kBmpSize] = {";
  WriteNumbers(out, substituted);
  out << "};\n\nconst std::uint16_t kCp932FormsKept[kBmpSize] = {";
  WriteNumbers(out, kept);
  out << "};\n\nconst Cp932Utf8Reading kCp932Utf8Singles[256] = {\n";
  WriteReadings(out, singles);
  out << "};\n\nconst Cp932Utf8Reading kCp932Utf8Pairs[kCp932Utf8PairCount] = {\n";
  WriteReadings(out, pairs);
  out << "};\n\nconst Cp932Utf8PairEntry kCp932Utf8PairEntries[kCp932Utf8PairEntryCount] = {\n";
  // `sizes` packs the UTF-8 length in the low four bits, the cp932 length from bit 4 and the
  // no-character mark in bit 6: a two-byte code read as three bytes of UTF-8 gives 0x23, written
  // as 35.
  for (const unicode::Cp932Utf8PairEntry& e : entries) out << "    {" << Bytes(e.bytes) << ", " << unsigned{e.sizes} << "},\n";
  out << "};\n\n}  // namespace unicode::baked\n\nnamespace charset::jis::baked {\n\n"
      << "const unicode::Utf8OfCode kUtf8OfJisCodes[kJisCodeIndices] = {\n";
  for (const unicode::Utf8OfCode& c : jisCodes) out << "    {" << Bytes(c.bytes) << ", " << unsigned{c.length} << "},\n";
  out << "};\n\n}  // namespace charset::jis::baked\n";
  out.close();
  // Tested after close(), which flushes the buffer and so can still fail; a file that never opened
  // is caught here as well.
  if (!out) {
    std::fprintf(stderr, "cp932_table_generator: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
