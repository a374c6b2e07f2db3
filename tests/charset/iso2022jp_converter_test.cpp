// Tests of the ISO-2022-JP converter fed in pieces against the same converter fed one byte at a time
// (which leaves the runs to the byte rules), and of long kanji runs.
#include "charset/iso2022jp_converter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "fed_in_pieces.h"

#define ESC "\x1B"

namespace {

std::string Convert(charset::Unmappable unmappable, charset::LineBreaks breaks, const std::string& text,
                    const std::vector<std::size_t>& cuts) {
  return charset_test::Convert<charset::Iso2022JpConverter>(unmappable, breaks, text, cuts);
}

// A mail-like text: kanji runs of any length, ASCII runs, escapes whole and broken, line breaks of
// every kind (also inside kanji runs), SO / SI, and bytes that fit nowhere.
std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      ESC "$B", ESC "$B", ESC "$B", ESC "$@", ESC "(B", ESC "(B", ESC "(J", ESC "(I", ESC "$(D", ESC "&@" ESC "$B",
      ESC, ESC "$", ESC "(", ESC "$(", ESC "&", ESC "(X", "\r\n", "\r\n", "\r", "\n", "\n\r", "\x0e", "\x0f",
      "\x36\x5e", "\x4a\x5f", "\xb6\xde", " ", "\x7f", "\x80", "\xff", "\x00"};
  std::string text;
  for (int k = static_cast<int>(random() % 40); k > 0; --k) {
    switch (random() % 3) {
      case 0: text += kPieces[random() % kPieces.size()]; break;
      case 1:
        for (int m = static_cast<int>(random() % 60); m > 0; --m) text += static_cast<char>(0x21 + random() % 94);
        break;
      default:
        for (int m = static_cast<int>(random() % 24); m > 0; --m) text += static_cast<char>(0x20 + random() % 95);
        break;
    }
  }
  return text;
}

TEST(Iso2022JpConverterTest, PiecesGiveWhatByteByByteGives) {
  std::mt19937 random(2022);
  charset_test::ExpectPiecesGiveWhatByteByByteGives<charset::Iso2022JpConverter>(random, RandomText);
}

// Runs longer than a block, ended by every way out of the two-byte mode, give the known characters.
TEST(Iso2022JpConverterTest, LongKanjiRunsGiveTheirCharacters) {
  const std::string nihongo = "F|K\\8l";                        // 日本語
  const std::string nihongoSjis = "\x93\xFA\x96\x7B\x8C\xEA";
  const std::string kanji = "0!t&", kanjiSjis = "\x88\x9F\xEA\xA4";  // 亜 (row 16) and 熙, the last of row 84
  std::string run, runSjis;
  for (int k = 0; k < 7; ++k) {
    run += nihongo + kanji;
    runSjis += nihongoSjis + kanjiSjis;
  }
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {ESC "$B" + run + ESC "(B" "ab", runSjis + "ab"},
      {ESC "$B" + run + "\r\n" + run + ESC "(B", runSjis + "\r\n" + runSjis},
      {ESC "$B" + run + "\n!" ESC "(B", runSjis + "\r\n"},                   // a lone first byte is dropped
      {ESC "$B" + run + "F\r\n" + run, runSjis + "\r\n" + runSjis},         // as one cut short by a line break
      {ESC "$B" + run + " F|", runSjis + "\x93\xFA"},                        // a space cannot start a character
      {ESC "$B" + run + "\x0e" "1", runSjis + "\x83\x41"},                   // SO: katakana
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(charset::Unmappable::Substitute, charset::LineBreaks::CrLf, c.text, {}), c.expected)
        << testing::PrintToString(c.text);
  }
}

}  // namespace
