// The UTF-8 of JIS X 0208 codes, read from the cp932 edge's table through their Shift_JIS pairs.
#include "charset/jis_x0208_utf8.h"

#include <vector>

namespace charset::jis {

const unicode::Utf8OfCode* Utf8OfJisCodes() {
  static const std::vector<unicode::Utf8OfCode> table = [] {
    std::vector<unicode::Utf8OfCode> codes(kJisCodeIndices);  // all of length 0
    unicode::Utf8OfCode pairs[256];  // the codes of one lead byte, which two rows share
    for (unsigned first = 0x21; first <= 0x7E; ++first) {
      if (first % 2 == 1) unicode::Cp932RowAsUtf8(kPairs.lead[first], pairs);
      const unsigned char* trails = kPairs.trail[first & 1];
      unicode::Utf8OfCode* rowCodes = codes.data() + JisCodeIndex(first, 0x21);
      for (unsigned second = 0x21; second <= 0x7E; ++second) rowCodes[(second - 0x21) << 8] = pairs[trails[second]];
    }
    return codes;
  }();
  return table.data();
}

}  // namespace charset::jis
