// Conversion kinds shared by detection and conversion.
#pragma once

namespace codec {
enum CodeKind : int {
  kUnknown = -1,
  kUndecided = 0,
  kAscii = 1,
  kIso2022Jp = 2,
  kEucJp = 3,
  kShiftJis = 4,
  kBroken = 5,
  kBinary = 6,
};
}  // namespace codec
