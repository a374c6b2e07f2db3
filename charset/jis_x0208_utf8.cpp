// The UTF-8 of JIS X 0208 codes, read from the cp932 edge's table through their Shift_JIS pairs.
#include "charset/jis_x0208_utf8.h"

#include <vector>

namespace charset::jis {

const unicode::Utf8OfCode* Utf8OfJisCodes() {
  static const std::vector<unicode::Utf8OfCode> table = [] {
    std::vector<unicode::Utf8OfCode> codes(94 * 94);
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        codes[static_cast<std::size_t>((row - 1) * 94 + (cell - 1))] = unicode::Cp932PairAsUtf8(SjisLead(row), SjisTrail(row, cell));
      }
    }
    return codes;
  }();
  return table.data();
}

}  // namespace charset::jis
