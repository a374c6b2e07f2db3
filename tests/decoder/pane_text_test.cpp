// The pane text of Shift_JIS bytes: the characters ShiftJisToUtf8 reads, with line breaks as LF.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decoder/decoder.h"

namespace {

// The code points of UTF-8 as the converter writes it (well-formed).
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8.at(i + static_cast<std::size_t>(k))) & 0x3Fu);
    out += c;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

std::u32string CodePoints(const std::u16string& utf16) {
  std::u32string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < utf16.size()) {
      out += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else {
      out += u;
    }
  }
  return out;
}

// What the pane must show: line breaks made LF first, then read by the edge's UTF-8 converter.
std::u32string Expected(const std::string& cp932) {
  std::string lf;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    if (cp932[i] == '\r') {
      lf += '\n';
      if (i + 1 < cp932.size() && cp932[i + 1] == '\n') ++i;
    } else {
      lf += cp932[i];
    }
  }
  return CodePoints(decoder::ShiftJisToUtf8(lf));
}

TEST(PaneText, EveryFirstByteWithEveryFollowingByteReadsAsTheUtf8Converter) {
  for (int first = 0x80; first <= 0xFF; ++first) {
    std::string text;
    for (int next = 0; next <= 0xFF; ++next) {
      text += static_cast<char>(first);
      text += static_cast<char>(next);
      text += "|";
    }
    text += static_cast<char>(first);  // a first byte that ends the text
    EXPECT_EQ(CodePoints(decoder::ShiftJisToPaneText(text)), Expected(text)) << "first byte " << first;
  }
}

TEST(PaneText, LineBreaksBecomeOneLfEach) {
  EXPECT_EQ(decoder::ShiftJisToPaneText("a\r\nb\rc\nd\r\r\n"), u"a\nb\nc\nd\n\n");
  // A CR after a first byte is a line break, never a trail byte.
  EXPECT_EQ(CodePoints(decoder::ShiftJisToPaneText("\x82\r\nx")), Expected("\x82\r\nx"));
  EXPECT_EQ(decoder::ShiftJisToPaneText("\x93\xfa\x96\x7b\r\n"), u"日本\n");
  EXPECT_EQ(decoder::ShiftJisToPaneText(""), u"");
}

TEST(PaneText, RandomBytesReadAsTheUtf8Converter) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<std::size_t>(byte(random)) * 8, '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    EXPECT_EQ(CodePoints(decoder::ShiftJisToPaneText(text)), Expected(text)) << "round " << round;
  }
}

TEST(PaneText, ALargeTextReadsAsAWholeAcrossItsSlices) {
  // Slices end after line breaks; characters and line breaks around the cuts read as in one piece.
  std::mt19937 random(4);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  while (text.size() < 700 * 1024) {
    const int pick = byte(random);
    if (pick < 8) {
      text += pick < 3 ? "\r\n" : pick < 5 ? "\r" : "\n";
    } else {
      text += static_cast<char>(byte(random));
    }
  }
  std::u16string pieces;
  int count = 0;
  decoder::ShiftJisToPaneText(text, [&](std::u16string_view piece) {
    pieces += piece;
    ++count;
  });
  EXPECT_GT(count, 5);
  EXPECT_EQ(pieces, decoder::ShiftJisToPaneText(text));
  EXPECT_EQ(CodePoints(pieces), Expected(text));
}

}  // namespace
