// How a converter writes the line breaks of its text: CR LF, a lone CR and a lone LF are each one line
// break, written as LF (the whole-text form) or CR LF (a body streamed into the result).
#pragma once

namespace charset {

enum class LineBreaks { Lf, CrLf };

// Writes one line break at `out`; returns the end of what was written.
inline char* PutLineBreak(char* out, LineBreaks breaks) {
  if (breaks == LineBreaks::CrLf) *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Folds CR LF, a lone CR and a lone LF to one LF (kLineBreak) as the bytes come, across pieces.
class LineBreakFolder {
 public:
  static constexpr int kSkip = -1;   // the LF of a CR LF pair: nothing to read
  static constexpr int kLineBreak = '\n';

  // The byte as the converters read it: kLineBreak for a line break, kSkip for the LF after a CR.
  int Fold(unsigned char b) {
    if (b == '\n' && afterCr_) {
      afterCr_ = false;
      return kSkip;
    }
    afterCr_ = b == '\r';
    return afterCr_ ? kLineBreak : b;
  }

  // Whether the last byte was a CR, whose LF is still to be swallowed.
  bool AfterCr() const { return afterCr_; }

 private:
  bool afterCr_ = false;
};

}  // namespace charset
