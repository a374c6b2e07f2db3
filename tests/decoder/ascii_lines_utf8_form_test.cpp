// Long CR LF pieces written to the terminal's sink: their ASCII lines go in the UTF-8 form, and what
// the terminal shows is what it shows for the same pieces in the Shift_JIS form throughout.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decoder/decoder.h"
#include "mime/text_stream.h"

namespace {

// Passes everything on to the terminal's sink and counts the bytes that came in UTF-8.
class CountingSink final : public mime::TextSink {
 public:
  explicit CountingSink(decoder::TerminalTextSink& terminal) : terminal_(terminal) {}
  void Write(std::string_view bytes) override { terminal_.Write(bytes); }
  bool TakesUtf8() const override { return true; }
  void WriteUtf8(std::string_view utf8) override {
    utf8Bytes += utf8.size();
    terminal_.WriteUtf8(utf8);
  }
  std::size_t utf8Bytes = 0;

 private:
  decoder::TerminalTextSink& terminal_;
};

struct Shown {
  std::string text;
  std::size_t utf8Bytes = 0;
};

// `before`, then the pieces of `lines` through WriteCrLf (or, as the plain reference, through Write,
// which keeps the Shift_JIS form), then `after`, as the terminal shows them.
Shown ShowThrough(bool writeCrLf, const std::string& before, const std::vector<std::string>& lines, const std::string& after) {
  Shown shown;
  mime::StringSink sink(shown.text);
  decoder::TerminalTextSink terminal(sink, true);
  CountingSink counting(terminal);
  mime::TextStream stream(counting, true);
  stream.Write(before);
  for (const std::string& piece : lines) {
    if (writeCrLf) stream.WriteCrLf(piece);
    else stream.Write(piece);
  }
  stream.Write(after);
  stream.Flush();
  terminal.Finish();
  shown.utf8Bytes = counting.utf8Bytes;
  return shown;
}

// Base64-like lines with, now and then, Shift_JIS characters, a kept character's lead byte, a lone
// lead byte or a line longer than the stream's buffer; pieces cut at line ends.
std::vector<std::string> RandomPieces(std::mt19937& random) {
  std::vector<std::string> pieces(1 + random() % 3);
  for (std::string& piece : pieces) {
    const std::size_t size = random() % 4 == 0 ? random() % 3000 : 4000 + random() % 150000;
    while (piece.size() < size) {
      std::size_t line = random() % 16 == 0 ? 60000 + random() % 10000 : random() % 80;
      for (; line > 0; --line) piece.push_back("ABCxyz0189+/= "[random() % 14]);
      if (random() % 3000 == 0) {
        const char* const odd[] = {"\x82\xA0", "\x83\x41", "\x82", "\xF0\x40", "\xFF", "\x82\r\n"};
        std::size_t at = random() % (piece.size() + 1);
        if (at > 0 && piece[at - 1] == '\r') --at;  // no CR LF cut in two
        piece.insert(at, odd[random() % 6]);
      }
      piece.append("\r\n");
    }
    if (random() % 4 == 0) piece.resize(piece.find_last_not_of("\r\n") + 1);  // ends inside a line
    if (random() % 2 == 0) piece.append("\r\n");
  }
  return pieces;
}

TEST(AsciiLinesUtf8FormTest, ShowsWhatTheShiftJisFormShows) {
  std::mt19937 random(20);
  // Texts before: ending where the edge may cut, in a letter, in a lead byte, after a CR.
  const std::string befores[] = {"", "Subject: \x82\xA0\r\n\r\n", "abc", "\x82", "x\r"};
  const std::string afters[] = {"", "\r\n", "\x82\xA0\r\n", "\n"};
  std::size_t utf8Bytes = 0, pieceBytes = 0;
  for (int n = 0; n < 120; ++n) {
    const std::string& before = befores[random() % 5];
    const std::string& after = afters[random() % 4];
    std::vector<std::string> pieces = RandomPieces(random);
    for (std::string& piece : pieces)  // WriteCrLf takes CR LF text only
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    const Shown fast = ShowThrough(true, before, pieces, after);
    const Shown plain = ShowThrough(false, before, pieces, after);
    ASSERT_EQ(plain.utf8Bytes, 0u);
    if (fast.text != plain.text) {
      std::size_t at = 0;
      while (at < fast.text.size() && at < plain.text.size() && fast.text[at] == plain.text[at]) ++at;
      const std::size_t from = at < 40 ? 0 : at - 40;
      FAIL() << "text " << n << " differs at " << at << " of " << plain.text.size() << " (fast " << fast.text.size() << "): "
             << testing::PrintToString(fast.text.substr(from, 80)) << " vs " << testing::PrintToString(plain.text.substr(from, 80))
             << " before " << testing::PrintToString(before) << " after " << testing::PrintToString(after);
    }
    utf8Bytes += fast.utf8Bytes;
    for (const std::string& piece : pieces) pieceBytes += piece.size();
  }
  // The UTF-8 form was taken for much of the text.
  EXPECT_GT(utf8Bytes, pieceBytes / 4);
}

}  // namespace
