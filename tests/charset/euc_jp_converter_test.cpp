// Tests of the EUC-JP converter fed in pieces against the same converter fed one byte at a time (which
// leaves the runs to the byte rules), on damaged text, and of long runs of two-byte characters.
#include "charset/euc_jp_converter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "fed_in_pieces.h"

namespace {

std::string Convert(charset::Unmappable unmappable, charset::LineBreaks breaks, const std::string& text,
                    const std::vector<std::size_t>& cuts) {
  return charset_test::Convert<charset::EucJpConverter>(unmappable, breaks, text, cuts);
}

// A mail-like text: runs of two-byte characters and of ASCII of any length, half-width kana with and
// without their marks, JIS X 0212 characters, line breaks of every kind, cut characters and bytes that
// fit nowhere; then a few bytes anywhere overwritten with bytes that end runs or start characters.
std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      "\r\n", "\r\n", "\r", "\n", "\n\r", "\x8E\xB1", "\x8E\xB6\x8E\xDE", "\x8E\xCA\x8E\xDF", "\x8E\xCA\x8E",
      "\x8E\xB6\x8E\xB1", "\x8E", "\x8E\x41", "\x8F\xB0\xA1", "\x8F\xF3\xF3", "\x8F", "\x8F\xB0", "\x8F\xB0\x41", "\xA4", "\xA4\r\n",
      "\x80", "\x8D", "\x90", "\xA0", "\xFF", "\x7F", "\x00", "\x1B", "\t", " "};
  static const unsigned char kDamage[] = {0x00, 0x0A, 0x0D, 0x1B, 0x20, 0x7F, 0x80, 0x8E,
                                          0x8F, 0xA0, 0xA1, 0xDE, 0xDF, 0xFE, 0xFF};
  std::string text;
  for (int k = static_cast<int>(random() % 40); k > 0; --k) {
    switch (random() % 3) {
      case 0: text += kPieces[random() % kPieces.size()]; break;
      case 1:
        for (int m = static_cast<int>(random() % 60); m > 0; --m) text += static_cast<char>(0xA1 + random() % 94);
        break;
      default:
        for (int m = static_cast<int>(random() % 24); m > 0; --m) text += static_cast<char>(0x20 + random() % 95);
        break;
    }
  }
  if (!text.empty()) {
    for (int k = static_cast<int>(random() % 4); k > 0; --k) {
      text[random() % text.size()] = static_cast<char>(kDamage[random() % sizeof kDamage]);
    }
  }
  return text;
}

TEST(EucJpConverterTest, PiecesGiveWhatByteByByteGives) {
  std::mt19937 random(8080);
  charset_test::ExpectPiecesGiveWhatByteByByteGives<charset::EucJpConverter>(random, RandomText);
}

// Runs longer than a block, ended by every way out of them, give the known characters.
TEST(EucJpConverterTest, LongRunsGiveTheirCharacters) {
  const std::string nihongo = "\xC6\xFC\xCB\xDC\xB8\xEC";  // 日本語
  const std::string nihongoSjis = "\x93\xFA\x96\x7B\x8C\xEA";
  const std::string kanji = "\xB0\xA1\xF4\xA6", kanjiSjis = "\x88\x9F\xEA\xA4";  // 亜 (row 16) and 熙, the last of row 84
  std::string run, runSjis;
  for (int k = 0; k < 7; ++k) {
    run += nihongo + kanji;
    runSjis += nihongoSjis + kanjiSjis;
  }
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {run + "ab" + run, runSjis + "ab" + runSjis},
      {run + "\r\n" + run + "\n" + run + "\r" + run, runSjis + "\r\n" + runSjis + "\r\n" + runSjis + "\r\n" + runSjis},
      {run + "\xA4\n" + run, runSjis + "\r\n" + runSjis},         // a lone first byte is dropped
      {run + "\xA4" "A" + run, runSjis + "A" + runSjis},          // and the byte that cut it read on its own
      {run + "\x8E\xB6\x8E\xDE" + run, runSjis + "\x83\x4B" + runSjis},  // ｶﾞ: ガ
      {run + "\x8E\xB6" + run, runSjis + "\x83\x4A" + runSjis},          // ｶ: カ
      {run + "\x8F\xB0\xA1" + run, runSjis + "\x81\xAC" + runSjis},      // JIS X 0212: the geta mark
      {run + "\x80\x8D\x90\xA0\xFF\x7F" + run, runSjis + "\x80\x8D\x90\xA0\xFF\x7F" + runSjis},  // passed as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(charset::Unmappable::Substitute, charset::LineBreaks::CrLf, c.text, {}), c.expected)
        << testing::PrintToString(c.text);
  }
}

}  // namespace
