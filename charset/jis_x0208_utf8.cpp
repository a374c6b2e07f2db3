// The UTF-8 of JIS X 0208 codes, read from the cp932 edge's table through their Shift_JIS pairs.
#include "charset/jis_x0208_utf8.h"

#include <vector>

namespace charset::jis {

const unicode::Utf8OfCode* Utf8OfJisCodes() {
  static const std::vector<unicode::Utf8OfCode> table = [] {
    std::vector<unicode::Utf8OfCode> codes(kJisCodeIndices, unicode::Utf8OfCode{{0, 0, 0}, 0});
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        codes[JisCodeIndex(static_cast<unsigned>(row + 0x20), static_cast<unsigned>(cell + 0x20))] =
            unicode::Cp932PairAsUtf8(SjisLead(row), SjisTrail(row, cell));
      }
    }
    return codes;
  }();
  return table.data();
}

}  // namespace charset::jis
