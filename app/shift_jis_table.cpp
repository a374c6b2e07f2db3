// Learning the Shift_JIS table from the core's converter.
#include "shift_jis_table.h"

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decoder/decoder.h"

namespace sjistable {

namespace {

// Ends every probe. It is ASCII and never a second byte, so a probe reads as if the text ended there.
constexpr char kFence = '\x01';

}  // namespace

const ShiftJisTable* ShiftJisTable::Instance() {
  static const std::unique_ptr<ShiftJisTable> table = [] {
    std::unique_ptr<ShiftJisTable> learnt(new ShiftJisTable);
    if (!learnt->Learn()) learnt.reset();
    return learnt;
  }();
  return table.get();
}

// Every first byte 80-FF is converted followed by each byte in turn, and alone, in one call: "F N fence"
// and "F fence" for every F and N. A probe that reads as one character took both bytes; one that reads
// as two took the first alone, and the second character must then be the next byte read by itself.
bool ShiftJisTable::Learn() {
  std::string probes;
  probes.reserve(128 * 257 * 3);
  for (int first = 0x80; first <= 0xFF; ++first) {
    for (int next = 0; next <= 0xFF; ++next) {
      if (next == kFence) continue;  // the same as nothing following, probed next
      probes += static_cast<char>(first);
      probes += static_cast<char>(next);
      probes += kFence;
    }
    probes += static_cast<char>(first);
    probes += kFence;
  }
  const std::string utf8 = decoder::ShiftJisToUtf8(probes);
  const QString read = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));

  qsizetype at = 0;
  auto nextProbe = [&](QString& answer) {
    const qsizetype fence = read.indexOf(QLatin1Char(kFence), at);
    if (fence < 0) return false;
    answer = read.mid(at, fence - at);
    at = fence + 1;
    return true;
  };
  std::array<char16_t, 128> alone{};             // each first byte read by itself
  std::vector<std::pair<int, char16_t>> seconds;  // a byte 80-FF read after a first byte that took one
  QString answer;
  for (int first = 0x80; first <= 0xFF; ++first) {
    Character* row = &characters_[static_cast<std::size_t>(first - 0x80) * 257];
    for (int next = 0; next <= 0xFF; ++next) {
      if (next == kFence) continue;
      if (!nextProbe(answer) || answer.size() < 1 || answer.size() > 2 || answer[0].isSurrogate()) return false;
      row[next] = Character{answer[0].unicode(), static_cast<std::uint8_t>(answer.size() == 1 ? 2 : 1)};
      if (answer.size() == 2) {
        if (next < 0x80 && answer[1].unicode() != next) return false;  // ASCII reads as itself
        if (next >= 0x80) seconds.emplace_back(next, answer[1].unicode());
      }
    }
    if (!nextProbe(answer) || answer.size() != 1 || answer[0].isSurrogate()) return false;
    alone[first - 0x80] = answer[0].unicode();
    row[static_cast<unsigned char>(kFence)] = row[kEnd] = Character{answer[0].unicode(), 1};
  }
  if (at != read.size()) return false;

  // A first byte that takes one byte reads the same whatever follows it, and the byte after it reads
  // as it does by itself: the table can then read any text a character at a time.
  for (int first = 0x80; first <= 0xFF; ++first) {
    const Character* row = &characters_[static_cast<std::size_t>(first - 0x80) * 257];
    for (int next = 0; next <= kEnd; ++next) {
      if (row[next].length == 1 && row[next].unit != alone[first - 0x80]) return false;
    }
  }
  for (const auto& [next, unit] : seconds) {
    if (unit != alone[next - 0x80]) return false;
  }
  return true;
}

}  // namespace sjistable
