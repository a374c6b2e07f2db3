// The UTF-8 of JIS X 0208 codes, read from the cp932 edge's table through their Shift_JIS pairs.
#include "charset/jis_x0208_utf8.h"

#include <vector>

#include "charset/cp932_tables.h"

namespace charset::jis {

std::vector<unicode::Utf8OfCode> Utf8OfJisCodesFromEdgeTable() {
  std::vector<unicode::Utf8OfCode> codes(kJisCodeIndices, unicode::Utf8OfCode{{0, 0, 0}, 0});
  unicode::Utf8OfCode pairs[256];  // the codes of one lead byte, which two rows share
  for (unsigned first = 0x21; first <= 0x7E; ++first) {
    if (first % 2 == 1) unicode::Cp932RowAsUtf8(kPairs.lead[first], pairs);
    const unsigned char* trails = kPairs.trail[first & 1];
    unicode::Utf8OfCode* rowCodes = codes.data() + JisCodeIndex(first, 0x21);
    for (unsigned second = 0x21; second <= 0x7E; ++second) rowCodes[(second - 0x21) << 8] = pairs[trails[second]];
  }
  return codes;
}

#if defined(PLUMEREAD_CP932_TABLES_FROM_ICU)
const unicode::Utf8OfCode* Utf8OfJisCodes() {
  static const std::vector<unicode::Utf8OfCode> table = Utf8OfJisCodesFromEdgeTable();
  return table.data();
}
#else
const unicode::Utf8OfCode* Utf8OfJisCodes() { return baked::kUtf8OfJisCodes; }
#endif

}  // namespace charset::jis
