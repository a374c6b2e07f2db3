// EUC-JP to Shift_JIS, fed in pieces.
#include "charset/euc_jp_converter.h"

#include "charset/jis_runs.h"
#include "charset/jis_x0208.h"

namespace charset {

namespace {

constexpr int kLineBreak = LineBreakFolder::kLineBreak;
constexpr int kSingleShift2 = 0x8E;
constexpr int kSingleShift3 = 0x8F;

// What the next byte completes.
enum Wait : int {
  kChar = 0,
  kKana,        // the kana after single shift 2
  kKanaNext,    // the byte after that kana (first_): another 8E, for a voicing mark
  kKanaMark,    // the mark after 8E
  kSupplementaryFirst,
  kSupplementarySecond,
  kSecondByte,  // of a two-byte character; first_ holds the first
};

}  // namespace

char* EucJpConverter::Feed(int c, char* out) {
  for (;;) {
    switch (wait_) {
      case kChar:
        if (c < 0x80) {
          if (c == kLineBreak) return PutLineBreak(out, breaks_);
          *out++ = static_cast<char>(c);
        } else if (c == kSingleShift2) {
          wait_ = kKana;
        } else if (c == kSingleShift3) {
          wait_ = kSupplementaryFirst;
        } else if (jis::EucNumber(c) != 0) {
          first_ = c;
          wait_ = kSecondByte;
        } else {
          *out++ = static_cast<char>(c);  // 80-8D, 90-A0 and FF pass unchanged
        }
        return out;
      case kKana:
        if (!jis::IsKana(c)) {
          wait_ = kChar;  // a lone 8E is dropped
          continue;
        }
        first_ = c;
        wait_ = kKanaNext;
        return out;
      case kKanaNext:
        if (c != kSingleShift2) {
          wait_ = kChar;
          out = jis::PutPair(out, jis::FullWidthKana(first_));
          continue;
        }
        wait_ = kKanaMark;
        return out;
      case kKanaMark: {
        bool combined = false;
        const jis::RowCell form = jis::KanaWithMark(first_, c, false, combined);
        out = jis::PutPair(out, form);
        if (combined) {
          wait_ = kChar;
          return out;
        }
        // Not a mark: the second 8E opens the next character, which this byte continues.
        wait_ = kKana;
        continue;
      }
      case kSupplementaryFirst:
        wait_ = jis::EucNumber(c) == 0 ? kChar : kSupplementarySecond;
        if (wait_ == kChar) continue;
        first_ = c;
        return out;
      case kSupplementarySecond:
        wait_ = kChar;
        if (jis::EucNumber(c) == 0) continue;
        return jis::PutSupplementary(out, jis::EucNumber(first_), jis::EucNumber(c), unmappable_);
      case kSecondByte:
        wait_ = kChar;
        if (jis::EucNumber(c) == 0) continue;  // the first byte is dropped; this one starts anew
        return jis::PutPair(out, jis::RowCell{jis::EucNumber(first_), jis::EucNumber(c)});
      default:
        return out;
    }
  }
}

char* EucJpConverter::Convert(const char* text, std::size_t n, char* out) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    if (wait_ == kChar && !folder_.AfterCr()) {
      ConvertRuns(t, i, n, out);
      if (i >= n) break;
    }
    const int c = folder_.Fold(t[i++]);
    if (c != LineBreakFolder::kSkip) out = Feed(c, out);
  }
  return out;
}

namespace {

// Runs that need no state, one after another from t[at] while they come: two-byte characters (EUC is
// JIS with the top bit set), ASCII that goes out as it is, and line breaks whose bytes are all in the
// piece. The CR state is clear before them and after them. `Runs` gives the run loops (16 or 32 bytes
// at a time).
template <typename Runs>
[[gnu::always_inline]] inline void TakeRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to,
                                            LineBreaks breaks) {
  std::size_t i = at;
  char* out = to;
  for (;;) {
    // The runs may write past their ends up to the piece's length, which the room for the piece
    // holds: no byte has taken more than three bytes of it.
    const std::size_t start = i;
    const std::size_t read = Runs::Pairs(t + i, n - i, out);
    out += read;
    i += read;
    const std::size_t copied = Runs::Text(t + i, n - i, out);  // up to control bytes and the upper half
    out += copied;
    i += copied;
    if (i + 1 >= n) break;  // the last byte goes to the byte rules: a CR there waits for the next piece
    if (t[i] == '\r' || t[i] == '\n') {
      i += t[i] == '\r' && t[i + 1] == '\n' ? 2 : 1;
      out = PutLineBreak(out, breaks);
    } else if (i == start) {
      break;  // the shifts, a cut character, the bytes that pass alone and the other control bytes
    }
  }
  at = i;
  to = out;
}

struct NarrowRuns {
  static std::size_t Pairs(const unsigned char* s, std::size_t n, char* out) {
    return jis::ConvertPairRun<jis::PairBytes::Euc>(s, n, out);
  }
  static std::size_t Text(const unsigned char* s, std::size_t n, char* out) {
    return jis::CopyTextRun<jis::TextBytes::Ascii>(s, n, out);
  }
};

using RunTaker = void (*)(const unsigned char*, std::size_t&, std::size_t, char*&, LineBreaks);

void TakeNarrowRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, LineBreaks breaks) {
  TakeRuns<NarrowRuns>(t, at, n, to, breaks);
}

#if defined(PLUMEREAD_JIS_RUNS_AVX2)
struct WideRuns {
  __attribute__((target("avx2"))) static std::size_t Pairs(const unsigned char* s, std::size_t n, char* out) {
    return jis::wide::ConvertPairRun<jis::PairBytes::Euc>(s, n, out);
  }
  __attribute__((target("avx2"))) static std::size_t Text(const unsigned char* s, std::size_t n, char* out) {
    return jis::wide::CopyTextRun<jis::TextBytes::Ascii>(s, n, out);
  }
};

__attribute__((target("avx2"))) void TakeWideRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to,
                                                   LineBreaks breaks) {
  TakeRuns<WideRuns>(t, at, n, to, breaks);
}

RunTaker ChooseRunTaker() { return jis::wide::HasAvx2() ? TakeWideRuns : TakeNarrowRuns; }
#else
RunTaker ChooseRunTaker() { return TakeNarrowRuns; }
#endif

}  // namespace

void EucJpConverter::ConvertRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to) const {
  static const RunTaker take = ChooseRunTaker();
  take(t, at, n, to, breaks_);
}

char* EucJpConverter::Finish(char* out) {
  if (wait_ == kKanaNext || wait_ == kKanaMark) out = jis::PutPair(out, jis::FullWidthKana(first_));
  wait_ = kChar;
  return out;
}

}  // namespace charset
