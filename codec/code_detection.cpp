// Character-code detection: four small recognisers (ASCII, 7-bit JIS, EUC-JP, Shift_JIS) read the
// bytes side by side, and a fixed set of rules picks the detailed code from what each one claims.
#include "codec/code_detection.h"

namespace {

constexpr int kNone = -1;
constexpr int kErrorState = -1;

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;

bool is_printable(unsigned char b) { return b >= 0x20 && b <= 0x7E; }
bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }
bool is_high(unsigned char b) { return b >= 0x80; }
bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

struct Recogniser {
  int result = kNone;
  int state = 1;
  long long pairs = 0;
  long long weight = 0;
  long long errors = 0;
  bool x0212 = false;
  bool kana = false;

  void fail() {
    state = kErrorState;
    result = kNone;
  }

  // The byte after a rejected one is not looked at: it only counts the error and starts afresh.
  bool recovering() {
    if (state != kErrorState) return false;
    ++errors;
    state = 1;
    return true;
  }
};

void step_ascii(Recogniser& r, unsigned char b) {
  if (r.state != 1) return;
  if (is_printable(b)) {
    r.result = 1;
  } else if (is_high(b)) {
    r.state = 0;  // one high byte and the text is not ASCII, whatever follows
    r.result = kNone;
  }
}

void step_jis(Recogniser& r, unsigned char b) {
  if (r.recovering()) return;
  switch (r.state) {
    case 1:
    case 7:
      if (b == kEsc) r.state = 2;
      else if (!is_printable(b) && !is_control(b)) r.fail();
      return;
    case 2:
      if (b == '$') r.state = 3;
      else if (b == '(') r.state = 4;
      else if (b == '&') r.state = 11;
      else r.fail();
      return;
    case 3:
      if (b == '@') {
        r.state = 5;
        r.result = r.x0212 ? 7 : 5;
        if (r.kana) r.result = 6;
      } else if (b == 'B') {
        r.state = 5;
        r.result = r.x0212 ? 11 : 9;
        if (r.kana) r.result = 10;
      } else if (b == '(') {
        r.state = 10;
      } else {
        r.fail();
      }
      return;
    case 4:
      if (b == 'J') {
        r.state = 7;
        if (r.result == kNone) r.result = 2;
      } else if (b == 'B') {
        r.state = 7;
      } else if (b == 'I') {
        r.state = 8;
        r.kana = true;
        r.result = 3;
      } else {
        r.fail();
      }
      return;
    case 5:
      if (b == kEsc) r.state = 2;
      else if (in_range(b, 0x21, 0x7E)) r.state = 6;
      else if (b == kShiftOut) r.state = 8;
      else r.fail();
      return;
    case 6:
      if (in_range(b, 0x21, 0x7E)) {
        r.state = 5;
        ++r.pairs;
      } else {
        r.fail();
      }
      return;
    case 8:
      if (b == kEsc) r.state = 2;
      else if (b == kShiftIn) r.state = 5;
      else if (!in_range(b, 0x21, 0x5F)) r.fail();
      return;
    case 10:
      if (b == 'D') {
        r.state = 5;
        r.x0212 = true;
        r.result = r.result == 5 ? 7 : r.result == 9 ? 11 : 4;
      } else {
        r.fail();
      }
      return;
    case 11:
      if (b == '@') r.state = 12;
      else r.fail();
      return;
    case 12:
      if (b == kEsc) {
        r.state = 2;
        r.result = r.x0212 ? 14 : 13;
      } else {
        r.fail();
      }
      return;
    default:
      r.fail();
      return;
  }
}

void step_euc(Recogniser& r, unsigned char b) {
  if (r.recovering()) return;
  switch (r.state) {
    case 1:
      if (!is_high(b)) {
        // printable or control: stays between characters
      } else if (in_range(b, 0xA1, 0xFE)) {
        r.state = 2;
      } else if (b == 0x8E) {
        r.state = 3;
      } else if (b == 0x8F) {
        r.state = 4;
      } else {
        r.fail();
      }
      return;
    case 2:
      if (in_range(b, 0xA1, 0xFE)) {
        r.state = 1;
        ++r.pairs;
        r.weight += 2;
        r.result = r.x0212 ? 17 : 16;
      } else {
        r.fail();
      }
      return;
    case 3:
      if (in_range(b, 0xA1, 0xDF)) {
        r.state = 1;
        r.weight += 3;
        r.result = 16;
      } else {
        r.fail();
      }
      return;
    case 4:
      if (in_range(b, 0xA1, 0xFE)) r.state = 5;
      else r.fail();
      return;
    case 5:
      if (in_range(b, 0xA1, 0xFE)) {
        r.state = 1;
        ++r.pairs;
        r.weight += 3;
        r.x0212 = true;
        r.result = 17;
      } else {
        r.fail();
      }
      return;
    default:
      r.fail();
      return;
  }
}

void step_sjis(Recogniser& r, unsigned char b) {
  if (r.recovering()) return;
  if (r.state == 1) {
    if (!is_high(b)) {
      // printable or control
    } else if (in_range(b, 0xA1, 0xDF)) {
      r.weight += 1;
      r.result = 19;
    } else if (in_range(b, 0x81, 0x9F) || in_range(b, 0xE0, 0xEF)) {
      r.state = 2;  // this recogniser's first-byte range stops at EF
    } else {
      r.fail();
    }
  } else if (r.state == 2 && (in_range(b, 0x40, 0x7E) || in_range(b, 0x80, 0xFC))) {
    r.state = 1;
    ++r.pairs;
    r.weight += 2;
    r.result = 19;
  } else {
    r.fail();
  }
}

// A few errors among many characters mark a text as broken; many make it binary.
int broken_result(const Recogniser& r, int broken) {
  const long long rate = r.errors * 100 / r.pairs;
  return rate < 12 ? broken : 21;
}

bool has_broken_codes(const Recogniser& r) { return r.errors > 0 && r.pairs > 0; }

const char* const kShortNames[] = {
    "euc-jp/sjis",    "ascii",           "jisx0201(roma)",  "jisx0201(kana)", "jisx0212",
    "oldjis",         "oldjis+jisx0201", "oldjis+jisx0212", "oldjis(broken)", "newjis",
    "newjis+jisx0201", "newjis+jisx0212", "newjis(broken)", "jis1990",        "jis1990+jisx0212",
    "jis1990(broken)", "euc-jp",         "euc-jp+jisx0212", "euc-jp(broken)", "sjis",
    "sjis(broken)",   "data",
};

const char* const kLongNames[] = {
    "Japanese EUC or Shift-JIS",
    "ASCII",
    "JIS X 0201-1976 (roma)",
    "JIS X 0201-1976 (kana)",
    "JIS X 0212-1990",
    "JIS C 6226-1978",
    "JIS C 6226-1978 with JIS X 0201 (kana)",
    "JIS C 6226-1978 with JIS X 0212-1990",
    "JIS C 6226-1978 with some BROKEN codes",
    "JIS X 0208-1983",
    "JIS X 0208-1983 with JIS X 0201 (kana)",
    "JIS X 0208-1983 with JIS X 0212-1990",
    "JIS X 0208-1983 with some BROKEN codes",
    "JIS X 0208-1990",
    "JIS X 0208-1990 with JIS X 0212-1990",
    "JIS X 0208-1990 with some BROKEN codes",
    "Japanese EUC",
    "Japanese EUC with JIS X 0212-1990",
    "Japanese EUC with some BROKEN codes",
    "Shift-JIS",
    "Shift-JIS with some BROKEN codes",
    "Binary Data",
};

constexpr int kNamedCodes = static_cast<int>(sizeof(kShortNames) / sizeof(kShortNames[0]));

}  // namespace

int detect_japanese_code(const char* text, std::size_t length) {
  Recogniser ascii;
  Recogniser jis;
  Recogniser euc;
  Recogniser sjis;

  if (text != nullptr) {
    for (std::size_t i = 0; i < length; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      step_ascii(ascii, b);
      step_jis(jis, b);
      step_euc(euc, b);
      step_sjis(sjis, b);
    }
  }

  // Broken codes: only the first recogniser whose condition holds is rated.
  if (has_broken_codes(jis)) {
    switch (jis.result) {
      case 5: case 6: case 7: jis.result = broken_result(jis, 8); break;
      case 9: case 10: case 11: jis.result = broken_result(jis, 12); break;
      case 13: case 14: jis.result = broken_result(jis, 15); break;
      default: break;
    }
  } else if (sjis.result != kNone && has_broken_codes(sjis)) {
    sjis.result = broken_result(sjis, 20);
  } else if (euc.result != kNone && has_broken_codes(euc)) {
    euc.result = broken_result(euc, 18);
  }

  if (jis.result == kNone && euc.result == kNone && sjis.result == kNone && ascii.result == 1) return 1;
  if (euc.result != kNone && sjis.result != kNone) {
    if (euc.weight != sjis.weight) return euc.weight > sjis.weight ? euc.result : sjis.result;
    if (euc.pairs != sjis.pairs) return euc.pairs > sjis.pairs ? euc.result : sjis.result;
    return 0;
  }
  if (euc.result != kNone) return euc.result;
  if (sjis.result != kNone) return sjis.result;
  return jis.result;
}

int code_kind_of(int code) {
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 13: case 14: return 2;
    case 16: case 17: return 3;
    case 19: return 4;
    case 8: case 12: case 15: case 18: case 20: return 5;
    case 21: return 6;
    default: return -1;
  }
}

const char* code_short_name(int code) {
  return code >= 0 && code < kNamedCodes ? kShortNames[code] : "unknown";
}

const char* code_long_name(int code) {
  return code >= 0 && code < kNamedCodes ? kLongNames[code] : "Unknown";
}
