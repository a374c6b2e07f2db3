// Shift_JIS (cp932) to clean Shift_JIS, fed in pieces.
#include "charset/shift_jis_converter.h"

#include "charset/jis_x0208.h"
#include "charset/sjis_char.h"

namespace charset {

namespace {

constexpr int kLineBreak = LineBreakFolder::kLineBreak;

enum Wait : int {
  kChar = 0,
  kTrail,     // the trail byte of the lead byte in first_
  kKanaMark,  // a voicing mark that may follow the kana in first_
};

}  // namespace

char* ShiftJisConverter::Feed(int c, char* out) {
  for (;;) {
    switch (wait_) {
      case kChar:
        if (c < 0x80) {
          if (c == kLineBreak) return PutLineBreak(out, breaks_);
          *out++ = static_cast<char>(c);
        } else if (jis::InRange(c, 0xA1, 0xDF)) {
          first_ = c;
          wait_ = kKanaMark;
        } else if (is_sjis_lead(static_cast<unsigned char>(c))) {
          first_ = c;
          wait_ = kTrail;
        }
        // 80, A0 and FD-FF are dropped.
        return out;
      case kTrail:
        wait_ = kChar;
        if (!is_sjis_trail(static_cast<unsigned char>(c))) continue;  // the lead byte is dropped
        out[0] = static_cast<char>(first_);
        out[1] = static_cast<char>(c);
        return out + 2;
      case kKanaMark: {
        wait_ = kChar;
        bool combined = false;
        out = jis::PutPair(out, jis::KanaWithMark(first_, c, false, combined));
        if (combined) return out;
        continue;  // not a mark: read on its own
      }
      default:
        return out;
    }
  }
}

char* ShiftJisConverter::Convert(const char* text, std::size_t n, char* out) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < n; ++i) {
    // Runs that need no state: ASCII other than line breaks, and whole double-byte characters.
    if (wait_ == kChar && !folder_.AfterCr()) {
      for (; i < n; ++i) {
        const unsigned b = t[i];
        if (b >= 0x20 && b < 0x80) {
          *out++ = static_cast<char>(b);
        } else if (is_sjis_lead(static_cast<unsigned char>(b)) && i + 1 < n && is_sjis_trail(t[i + 1])) {
          out[0] = static_cast<char>(b);
          out[1] = static_cast<char>(t[i + 1]);
          out += 2;
          ++i;
        } else {
          break;
        }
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

char* ShiftJisConverter::Finish(char* out) {
  if (wait_ == kKanaMark) out = jis::PutPair(out, jis::FullWidthKana(first_));
  wait_ = kChar;
  return out;
}

}  // namespace charset
