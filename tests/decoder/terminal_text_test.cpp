// Tests of the terminal's form of a result: converted piece by piece, it is the whole text read at once.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "charset/unicode_conversion.h"
#include "decoder/decoder.h"

namespace {

using namespace std::string_literals;

// The whole text with each CR LF made LF, read at once.
std::string ReadWhole(const std::string& cp932, unicode::KeptCharacters kept) {
  std::string lf;
  for (std::size_t i = 0; i < cp932.size(); ++i)
    if (!(cp932[i] == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n')) lf += cp932[i];
  return unicode::Cp932ToUtf8ThroughIcu(lf, kept);
}

// What the sink writes when the text comes in the pieces that start at `cuts`.
std::string Shown(const std::string& cp932, const std::vector<std::size_t>& cuts, bool keptCharacters) {
  std::string shown;
  mime::StringSink sink(shown);
  decoder::TerminalTextSink terminal(sink, keptCharacters);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    terminal.Write(std::string_view(cp932).substr(from, cut - from));
    from = cut;
  }
  terminal.Write(std::string_view(cp932).substr(from));
  terminal.Finish();
  return shown;
}

// Line breaks, kept characters, lone lead bytes and runs long enough for the converter's blocks, cut
// in two and in three at every position: no cut changes a character.
TEST(TerminalTextSinkTest, EveryCutGivesTheWholeReading) {
  const std::string text = "From: \x93\xFA\x96\x7B\r\n\r\nabcdefghijklmnop\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x95\x5C\r" +
                           "\n\x85\xA1\x86\xC5\x86\xD3 \x81\r\n\x85\xA1\x86\xA1\r\x81\x0A\xB1\xB2\x80 tail\r"s;
  for (const bool kept : {false, true}) {
    const std::string whole = ReadWhole(text, kept ? unicode::KeptCharacters::Read : unicode::KeptCharacters::Raw);
    ASSERT_EQ(Shown(text, {}, kept), whole);
    for (std::size_t a = 0; a <= text.size(); ++a) {
      ASSERT_EQ(Shown(text, {a}, kept), whole) << a;
      for (std::size_t b = a; b <= text.size(); ++b) ASSERT_EQ(Shown(text, {a, b}, kept), whole) << a << " " << b;
    }
  }
}

TEST(TerminalTextSinkTest, RandomPiecesGiveTheWholeReading) {
  std::mt19937 random(14);
  const std::string pieces[] = {"a", "0123456789", "\r\n", "\r", "\n", "\x88\x9F", "\x95\x5C", "\x83\x40", "\x81",
                                "\xB1", "\x85\xA1\x86\xA1\x86\xA1", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 60);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; text.size() > 0 && cuts.size() < 6;) {
      at += random() % (text.size() / 3 + 2);
      if (at > text.size()) break;
      cuts.push_back(at);
    }
    ASSERT_EQ(Shown(text, cuts, true), ReadWhole(text, unicode::KeptCharacters::Read)) << testing::PrintToString(text);
  }
}

// A run of more than a megabyte with no byte that a piece may end after is still cut, between whole
// characters, and every byte is written once.
TEST(TerminalTextSinkTest, LongRunWithoutBreaksIsWrittenWhole) {
  std::string run = "head\r\n";
  for (int i = 0; i < 300000; ++i) run += "\x88\x9F\x95\x5C";
  run += "\x81";
  const std::string text = run + "\r\ntail";
  struct CountingSink final : mime::TextSink {
    explicit CountingSink(std::string& shown) : sink(shown) {}
    void Write(std::string_view bytes) override {
      ++pieces;
      sink.Write(bytes);
    }
    mime::StringSink sink;
    int pieces = 0;
  };
  std::string shown;
  CountingSink counting(shown);
  decoder::TerminalTextSink terminal(counting, true);
  for (std::size_t from = 0; from < run.size(); from += 65521)
    terminal.Write(std::string_view(run).substr(from, 65521));
  EXPECT_GE(counting.pieces, 2) << "the long run was held back whole";
  terminal.Write(std::string_view(text).substr(run.size()));
  terminal.Finish();
  EXPECT_EQ(shown, ReadWhole(text, unicode::KeptCharacters::Read));
}

}  // namespace
