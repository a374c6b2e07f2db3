// EUC-JP to Shift_JIS, fed in pieces.
#include "charset/euc_jp_converter.h"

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
  for (std::size_t i = 0; i < n; ++i) {
    // Runs that need no state: two-byte characters (EUC is JIS with the top bit set) and bytes that go
    // out as they are. They hold no line break, so the CR state stays as it was: clear.
    if (wait_ == kChar && !folder_.AfterCr()) {
      for (; i < n; ++i) {
        const unsigned b = t[i];
        if (jis::IsEucByte(b) && i + 1 < n && jis::IsEucByte(t[i + 1])) {
          out = jis::PutJisPair(out, b & 0x7F, t[i + 1] & 0x7Fu);
          ++i;
          continue;
        }
        if (b < 0x20 || b >= 0x8E) break;  // line breaks; the shifts and lead bytes
        *out++ = static_cast<char>(b);
      }
      if (i >= n) break;
      if (t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') {  // a CR LF: one line break, no CR state left
        out = Feed(kLineBreak, out);
        ++i;
        continue;
      }
    }
    const int c = folder_.Fold(t[i]);
    if (c != LineBreakFolder::kSkip) out = Feed(c, out);
  }
  return out;
}

char* EucJpConverter::Finish(char* out) {
  if (wait_ == kKanaNext || wait_ == kKanaMark) out = jis::PutPair(out, jis::FullWidthKana(first_));
  wait_ = kChar;
  return out;
}

}  // namespace charset
