// ISO-2022-JP to Shift_JIS, fed in pieces.
#include "charset/iso2022jp_converter.h"

#include "charset/jis_runs.h"
#include "charset/jis_x0208.h"
#include "charset/jis_x0208_utf8.h"
#include "charset/unicode_conversion.h"

namespace charset {

namespace {

constexpr int kEsc = 0x1B;
constexpr int kShiftOut = 0x0E;
constexpr int kShiftIn = 0x0F;
constexpr int kLineBreak = LineBreakFolder::kLineBreak;

// Modes, as set by escape sequences and SO / SI.
constexpr int kModeKanji = 6;
constexpr int kModeAscii = 7;
constexpr int kModeShiftedKana = 8;
constexpr int kModeKana = 9;
constexpr int kModeSupplementary = 10;

// What the next byte completes.
enum Wait : int {
  kChar = 0,
  kEscapeStart,
  kEscapeDollar,
  kEscapeParen,
  kEscapeAmpersand,
  kEscapeDollarParen,
  kEscapeAmpersandAt,
  kSecondByte,  // of a two-byte character; first_ holds the first
  kKanaMark,    // a voicing mark that may follow the kana in first_
};

// The mode a three-byte designation ESC `intermediate` `final` selects, or 0: ESC ( B and ESC ( J ASCII,
// ESC ( I katakana, ESC $ @ and ESC $ B two-byte characters. (ESC $ ( D, JIS X 0212, takes four.)
constexpr int DesignatedMode(int intermediate, int final) {
  if (intermediate == '(') return final == 'B' || final == 'J' ? kModeAscii : final == 'I' ? kModeKana : 0;
  if (intermediate == '$') return final == '@' || final == 'B' ? kModeKanji : 0;
  return 0;
}

}  // namespace

char* Iso2022JpConverter::Feed(int c, char* out) {
  for (;;) {
    switch (wait_) {
      case kChar:
        if (c == kEsc) {
          wait_ = kEscapeStart;
        } else if (c == kShiftOut) {
          mode_ = kModeShiftedKana;
        } else if (c == kShiftIn) {
          mode_ = kModeAscii;
        } else if (c == kLineBreak) {
          out = PutLineBreak(out, breaks_);  // a line break stays one in every mode
        } else if (mode_ == kModeKanji || mode_ == kModeSupplementary) {
          if (jis::JisNumber(c) != 0) {
            first_ = c;
            wait_ = kSecondByte;
          }
        } else if (mode_ == kModeShiftedKana || mode_ == kModeKana) {
          if (jis::IsKana(c)) {
            first_ = c;
            wait_ = kKanaMark;
          }
        } else {
          *out++ = static_cast<char>(c);  // ASCII mode: every byte as it is
        }
        return out;
      // The sequences: ESC ( B, ESC ( J (ASCII), ESC ( I (katakana), ESC $ @, ESC $ B (two-byte),
      // ESC $ ( D (JIS X 0212); ESC & @ announces the designation that follows.
      case kEscapeStart:
        if (c == '$') wait_ = kEscapeDollar;
        else if (c == '(') wait_ = kEscapeParen;
        else if (c == '&') wait_ = kEscapeAmpersand;
        return out;
      case kEscapeParen:
        if (const int mode = DesignatedMode('(', c)) {
          mode_ = mode;
          wait_ = kChar;
        }
        return out;
      case kEscapeDollar:
        if (const int mode = DesignatedMode('$', c)) {
          mode_ = mode;
          wait_ = kChar;
        } else if (c == '(') {
          wait_ = kEscapeDollarParen;
        }
        return out;
      case kEscapeDollarParen:
        if (c == 'D') {
          mode_ = kModeSupplementary;
          wait_ = kChar;
        }
        return out;
      case kEscapeAmpersand:
        if (c == '@') wait_ = kEscapeAmpersandAt;
        return out;
      case kEscapeAmpersandAt:
        if (c == kEsc) wait_ = kEscapeStart;
        return out;
      case kSecondByte:
        wait_ = kChar;
        if (jis::JisNumber(c) == 0) continue;  // the first byte is dropped; this one is read on its own
        if (mode_ == kModeKanji) return jis::PutPair(out, jis::RowCell{jis::JisNumber(first_), jis::JisNumber(c)});
        return jis::PutSupplementary(out, jis::JisNumber(first_), jis::JisNumber(c), unmappable_);
      case kKanaMark: {
        wait_ = kChar;
        bool combined = false;
        const jis::RowCell form = jis::KanaWithMark(first_, c, true, combined);
        out = jis::PutPair(out, form);
        if (combined) return out;
        continue;  // not a mark: read on its own
      }
      default:
        return out;
    }
  }
}

char* Iso2022JpConverter::Convert(const char* text, std::size_t n, char* out) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    if (wait_ == kChar && !folder_.AfterCr()) {
      mode_ = ConvertRuns(t, i, n, out, mode_);
      if (i >= n) break;
    }
    const int c = folder_.Fold(t[i++]);
    if (c != LineBreakFolder::kSkip) out = Feed(c, out);
  }
  return out;
}

namespace {

// Runs that need no state: two-byte characters, ASCII that goes out as it is, a CR LF and a
// three-byte designation, one after another from t[at] while they come; returns the mode they leave.
// None holds a lone line break, so the CR state stays as it was: clear. The mode is a local, not the
// member, because a write through `out` could alias the member and force it to be read back after
// every character. `Runs` gives the run loops (16 or 32 bytes at a time).
template <typename Runs>
[[gnu::always_inline]] inline int TakeRuns(const Runs& runs, const unsigned char* t, std::size_t& at, std::size_t n, char*& to,
                                           int mode, LineBreaks breaks) {
  std::size_t i = at;
  char* out = to;
  for (;;) {
    // The runs may write past their ends up to the piece's length, which the room for the piece
    // holds: no byte has taken more than three bytes of it.
    if (mode == kModeKanji) {
      i += runs.Pairs(t + i, n - i, out);
    } else if (mode == kModeAscii) {
      const std::size_t copied = runs.Text(t + i, n - i, out);  // up to line breaks, ESC, SO, SI
      out += copied;
      i += copied;
    }
    if (i + 2 >= n) break;
    if (t[i] == '\r' && t[i + 1] == '\n') {
      out = PutLineBreak(out, breaks);
      i += 2;
    } else if (const int designated = t[i] == kEsc ? DesignatedMode(t[i + 1], t[i + 2]) : 0) {
      mode = designated;
      i += 3;
    } else {
      break;
    }
  }
  at = i;
  to = out;
  return mode;
}

// Pairs: reads the pairs at the start of a run, writes them at `out` and moves it on; Text: copies the
// text bytes at the start of a run; each returns the bytes read.
struct NarrowRuns {
  std::size_t Pairs(const unsigned char* s, std::size_t n, char*& out) const {
    const std::size_t read = jis::ConvertPairRun<jis::PairBytes::Jis>(s, n, out);
    out += read;
    return read;
  }
  std::size_t Text(const unsigned char* s, std::size_t n, char* out) const {
    return jis::CopyTextRun<jis::TextBytes::FromSpace>(s, n, out);
  }
};

// The runs of the UTF-8 form: the pairs the edge reads from its table, and ASCII.
struct NarrowUtf8Runs {
  const unicode::Utf8OfCode* codes;
  std::size_t Pairs(const unsigned char* s, std::size_t n, char*& out) const { return jis::WritePairRunAsUtf8(s, n, out, codes); }
  std::size_t Text(const unsigned char* s, std::size_t n, char* out) const {
    return jis::CopyTextRun<jis::TextBytes::Ascii>(s, n, out);
  }
};

using RunTaker = int (*)(const unsigned char*, std::size_t&, std::size_t, char*&, int, LineBreaks);

int TakeNarrowRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode, LineBreaks breaks) {
  return TakeRuns(NarrowRuns{}, t, at, n, to, mode, breaks);
}

int TakeNarrowUtf8Runs(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode, LineBreaks) {
  static const unicode::Utf8OfCode* const codes = jis::Utf8OfJisCodes();
  return TakeRuns(NarrowUtf8Runs{codes}, t, at, n, to, mode, LineBreaks::Lf);
}

#if defined(PLUMEREAD_JIS_RUNS_AVX2)
struct WideRuns {
  __attribute__((target("avx2"))) std::size_t Pairs(const unsigned char* s, std::size_t n, char*& out) const {
    const std::size_t read = jis::wide::ConvertPairRun<jis::PairBytes::Jis>(s, n, out);
    out += read;
    return read;
  }
  __attribute__((target("avx2"))) std::size_t Text(const unsigned char* s, std::size_t n, char* out) const {
    return jis::wide::CopyTextRun<jis::TextBytes::FromSpace>(s, n, out);
  }
};

struct WideUtf8Runs {
  const unicode::Utf8OfCode* codes;
  __attribute__((target("avx2"))) std::size_t Pairs(const unsigned char* s, std::size_t n, char*& out) const {
    return jis::wide::WritePairRunAsUtf8(s, n, out, codes);
  }
  __attribute__((target("avx2"))) std::size_t Text(const unsigned char* s, std::size_t n, char* out) const {
    return jis::wide::CopyTextRun<jis::TextBytes::Ascii>(s, n, out);
  }
};

__attribute__((target("avx2"))) int TakeWideRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode,
                                                  LineBreaks breaks) {
  return TakeRuns(WideRuns{}, t, at, n, to, mode, breaks);
}

__attribute__((target("avx2"))) int TakeWideUtf8Runs(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode,
                                                      LineBreaks) {
  static const unicode::Utf8OfCode* const codes = jis::Utf8OfJisCodes();
  return TakeRuns(WideUtf8Runs{codes}, t, at, n, to, mode, LineBreaks::Lf);
}

RunTaker ChooseRunTaker() { return jis::wide::HasAvx2() ? TakeWideRuns : TakeNarrowRuns; }
RunTaker ChooseUtf8RunTaker() { return jis::wide::HasAvx2() ? TakeWideUtf8Runs : TakeNarrowUtf8Runs; }
#else
RunTaker ChooseRunTaker() { return TakeNarrowRuns; }
RunTaker ChooseUtf8RunTaker() { return TakeNarrowUtf8Runs; }
#endif

}  // namespace

int Iso2022JpConverter::ConvertRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode) const {
  static const RunTaker take = ChooseRunTaker();
  return take(t, at, n, to, mode, breaks_);
}

int Iso2022JpConverter::ConvertRunsAsUtf8(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode) const {
  static const RunTaker take = ChooseUtf8RunTaker();
  return take(t, at, n, to, mode, LineBreaks::Lf);
}

void Iso2022JpConverter::WriteShiftJis(const char* sjis, std::size_t n, char*& out) {
  std::memcpy(out, sjis, n);
  out += n;
  const auto* b = reinterpret_cast<const unsigned char*>(sjis);
  for (std::size_t k = 0; k < n;) {
    if (unicode::Cp932MayBeCutAfter(sjis[k])) {
      clean_ = true;  // the edge reads on from here as from the start
      ++k;
    } else if (b[k] < 0x80) {
      ++k;  // ASCII: a character of its own where a character starts (CR LF is written whole)
    } else if (k + 1 < n && unicode::Cp932PairAsUtf8(b[k], b[k + 1]).length != 0) {
      k += 2;  // a pair the edge reads from its table where a character starts
    } else {
      clean_ = false;  // read some other way, which may take in what follows
      ++k;
    }
  }
}

void Iso2022JpConverter::Settle(const char* sjis, std::size_t n, char*& out) {
  if (!utf8Form_) {
    WriteShiftJis(sjis, n, out);
    utf8Form_ = clean_;
    return;
  }
  const auto* b = reinterpret_cast<const unsigned char*>(sjis);
  for (std::size_t k = 0; k < n;) {
    if (b[k] < 0x80) {
      if (b[k] != '\r') *out++ = sjis[k];  // the CR of a line break's CR LF is left out
      ++k;
      continue;
    }
    const unicode::Utf8OfCode code = k + 1 < n ? unicode::Cp932PairAsUtf8(b[k], b[k + 1]) : unicode::Utf8OfCode{{0, 0, 0}, 0};
    if (code.length == 0) {
      // The rest is written in the Shift_JIS form, from a place where the edge's reading starts afresh.
      carryLength_ = static_cast<unsigned char>(n - k);
      std::memcpy(carry_, sjis + k, n - k);
      utf8Form_ = false;
      return;
    }
    std::memcpy(out, code.bytes, code.length);
    out += code.length;
    k += 2;
  }
}

std::size_t Iso2022JpConverter::ConvertInTwoForms(const char* text, std::size_t n, char*& out) {
  if (carryLength_ != 0 && !utf8Form_) {
    WriteShiftJis(carry_, carryLength_, out);
    carryLength_ = 0;
    if (clean_) {
      utf8Form_ = true;
      return 0;
    }
  }
  const bool form = utf8Form_;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    if (form && wait_ == kChar && !folder_.AfterCr()) {
      mode_ = ConvertRunsAsUtf8(t, i, n, out, mode_);
      if (i >= n) break;
    }
    const int c = folder_.Fold(t[i++]);
    if (c == LineBreakFolder::kSkip) continue;
    char sjis[16];
    Settle(sjis, static_cast<std::size_t>(Feed(c, sjis) - sjis), out);
    if (utf8Form_ != form) break;
  }
  return i;
}

bool Iso2022JpConverter::FinishInTwoForms(char*& out) {
  if (carryLength_ != 0 && !utf8Form_) {
    WriteShiftJis(carry_, carryLength_, out);
    carryLength_ = 0;
  }
  if (wait_ == kKanaMark) {
    char sjis[2];
    Settle(sjis, static_cast<std::size_t>(jis::PutPair(sjis, jis::FullWidthKana(first_)) - sjis), out);
  }
  wait_ = kChar;
  return carryLength_ == 0;
}

char* Iso2022JpConverter::Finish(char* out) {
  if (wait_ == kKanaMark) out = jis::PutPair(out, jis::FullWidthKana(first_));
  wait_ = kChar;
  return out;
}

}  // namespace charset
