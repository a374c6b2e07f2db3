// Character-code detection: four small recognisers (ASCII, 7-bit JIS, EUC-JP, Shift_JIS) read the
// bytes side by side, and a fixed set of rules picks the detailed code from what each one claims.
#include "codec/code_detection.h"

#include "codec/code_kind.h"
#include "charset/sjis_char.h"

namespace {

// The detailed results, numbered as detect_japanese_code returns them.
enum class Detected : int {
  // Doubles as "no claim" inside a recogniser. The values from 0 up index both name tables, so a
  // new or moved value needs the same change there.
  None = -1,
  Undecided = 0,       // EUC-JP or Shift_JIS, equally likely
  Ascii = 1,
  Roman = 2,           // JIS X 0201 Roman (ESC ( J)
  Kana = 3,            // JIS X 0201 katakana (ESC ( I)
  X0212 = 4,           // JIS X 0212 alone
  OldJis = 5,          // JIS C 6226-1978 (ESC $ @)
  OldJisKana = 6,
  OldJisX0212 = 7,
  // The broken values are given only after the whole text is read, when a recogniser met errors
  // but fewer than 12 per 100 pairs.
  OldJisBroken = 8,
  NewJis = 9,          // JIS X 0208-1983 (ESC $ B)
  NewJisKana = 10,
  NewJisX0212 = 11,
  NewJisBroken = 12,
  Jis1990 = 13,        // JIS X 0208-1990 (ESC & @ ESC $ B)
  Jis1990X0212 = 14,
  Jis1990Broken = 15,
  Euc = 16,
  EucX0212 = 17,
  EucBroken = 18,
  Sjis = 19,
  SjisBroken = 20,
  Binary = 21,
};

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;

// This test and the next two split the byte values without overlap: 20-7E, then 00-1F with 7F,
// then 80-FF. A byte that is neither printable nor control is therefore a high one.
bool is_printable(unsigned char b) { return b >= 0x20 && b <= 0x7E; }
bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }
bool is_high(unsigned char b) { return b >= 0x80; }
bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Where each recogniser stands between two bytes. Every one starts at Start and goes to Error on a
// byte it rejects.
enum class AsciiState { NotAscii, Start, Error };

// The state carries the current character set, because the same byte reads differently in each: 24
// is a plain "$" in Start but half of a character in KanjiFirst.
enum class JisState {
  Error,
  Start,              // one-byte text before any designation
  AfterEsc,           // ESC
  AfterEscDollar,     // ESC $
  AfterEscParen,      // ESC (
  KanjiFirst,         // in a two-byte set, at a character's first byte
  KanjiSecond,        // at its second byte
  Roman,              // after ESC ( B or ESC ( J: one-byte text again
  Katakana,           // after ESC ( I or SO: half-width katakana
  AfterEscDollarParen,  // ESC $ (
  AfterEscAmp,        // ESC &
  AfterEscAmpAt,      // ESC & @, which must be followed by ESC
};

// A JIS X 0212 character takes three bytes, 8F and two more, hence two states for it; half-width
// katakana is 8E and one more.
enum class EucState { Error, Start, SecondByte, KanaByte, X0212First, X0212Second };

enum class SjisState { Error, Start, SecondByte };

// One reading of the text under one code. The step functions move the state and update the claim
// in result; detect() compares the claims and counters once all bytes are read.
template <typename State>
struct Recogniser {
  Detected result = Detected::None;
  State state = State::Start;
  // Completed multi-byte characters. They are what the error rate is measured against, and they
  // break a tie in weight between EUC-JP and Shift_JIS.
  long long pairs = 0;
  // Evidence for this reading, added per completed non-ASCII character. Only the EUC-JP and
  // Shift_JIS recognisers fill it, since only those two are compared by it.
  long long weight = 0;
  long long errors = 0;
  // Once set, this and kana stay set for the rest of the text, even across errors, so a later
  // designation can still name the combined set.
  bool x0212 = false;
  bool kana = false;

  // The claim is withdrawn, not just paused: it returns only when a later character or escape
  // sequence sets it again. The counters keep their values.
  void fail() {
    state = State::Error;
    result = Detected::None;
  }

  // The byte after a rejected one is not looked at: it only counts the error and starts afresh.
  bool recovering() {
    // Errors are counted here and not in fail(), so a rejected byte adds to the count once another
    // byte follows it.
    if (state != State::Error) return false;
    ++errors;
    state = State::Start;
    return true;
  }
};

void step_ascii(Recogniser<AsciiState>& r, unsigned char b) {
  // NotAscii is final, as nothing leads back to Start. Control bytes pass without a claim, so a
  // text of line ends alone is not called ASCII.
  if (r.state != AsciiState::Start) return;
  if (is_printable(b)) {
    r.result = Detected::Ascii;
  } else if (is_high(b)) {
    r.state = AsciiState::NotAscii;  // one high byte and the text is not ASCII, whatever follows
    r.result = Detected::None;
  }
}

// Follows the escape sequences that switch character sets. The claim comes from those sequences,
// while the bytes between them only add pairs or errors. EUC-JP or Shift_JIS text without escapes
// gathers errors here but no pairs, so it is never rated as broken JIS.
void step_jis(Recogniser<JisState>& r, unsigned char b) {
  using S = JisState;
  if (r.recovering()) return;
  switch (r.state) {
    case S::Start:
    case S::Roman:
      if (b == kEsc) r.state = S::AfterEsc;
      else if (!is_printable(b) && !is_control(b)) r.fail();
      return;
    case S::AfterEsc:
      if (b == '$') r.state = S::AfterEscDollar;
      else if (b == '(') r.state = S::AfterEscParen;
      else if (b == '&') r.state = S::AfterEscAmp;
      else r.fail();
      return;
    case S::AfterEscDollar:
      if (b == '@') {
        r.state = S::KanjiFirst;
        r.result = r.x0212 ? Detected::OldJisX0212 : Detected::OldJis;
        if (r.kana) r.result = Detected::OldJisKana;
      } else if (b == 'B') {
        r.state = S::KanjiFirst;
        r.result = r.x0212 ? Detected::NewJisX0212 : Detected::NewJis;
        if (r.kana) r.result = Detected::NewJisKana;
      } else if (b == '(') {
        r.state = S::AfterEscDollarParen;
      } else {
        r.fail();
      }
      return;
    case S::AfterEscParen:
      if (b == 'J') {
        r.state = S::Roman;
        // Going back to one-byte text must not erase a kanji claim: ESC $ B, characters, ESC ( J
        // stays NewJis. Only a text with no claim so far becomes Roman.
        if (r.result == Detected::None) r.result = Detected::Roman;
      } else if (b == 'B') {
        // Makes no claim, so a text whose only escape is ESC ( B can still come out as ASCII.
        r.state = S::Roman;
      } else if (b == 'I') {
        r.state = S::Katakana;
        r.kana = true;
        r.result = Detected::Kana;
      } else {
        r.fail();
      }
      return;
    case S::KanjiFirst:
      // Control bytes are rejected in a two-byte set, line ends included, so the text has to
      // switch back to a one-byte set before its line ends.
      if (b == kEsc) r.state = S::AfterEsc;
      else if (in_range(b, 0x21, 0x7E)) r.state = S::KanjiSecond;
      else if (b == kShiftOut) r.state = S::Katakana;
      else r.fail();
      return;
    case S::KanjiSecond:
      if (in_range(b, 0x21, 0x7E)) {
        r.state = S::KanjiFirst;
        ++r.pairs;
      } else {
        r.fail();
      }
      return;
    case S::Katakana:
      if (b == kEsc) r.state = S::AfterEsc;
      else if (b == kShiftIn) r.state = S::KanjiFirst;
      else if (!in_range(b, 0x21, 0x5F)) r.fail();
      return;
    case S::AfterEscDollarParen:
      if (b == 'D') {
        r.state = S::KanjiFirst;
        r.x0212 = true;
        // JIS X 0212 joins the kanji set claimed just before: after ESC $ B the claim NewJis
        // becomes NewJisX0212, and with no claim before it is X0212 alone.
        r.result = r.result == Detected::OldJis   ? Detected::OldJisX0212
                   : r.result == Detected::NewJis ? Detected::NewJisX0212
                                                  : Detected::X0212;
      } else {
        r.fail();
      }
      return;
    case S::AfterEscAmp:
      if (b == '@') r.state = S::AfterEscAmpAt;
      else r.fail();
      return;
    case S::AfterEscAmpAt:
      if (b == kEsc) {
        r.state = S::AfterEsc;
        r.result = r.x0212 ? Detected::Jis1990X0212 : Detected::Jis1990;
      } else {
        r.fail();
      }
      return;
    case S::Error:
      r.fail();
      return;
  }
}

// Plain bytes leave the state and the claim untouched, so pure 7-bit text ends with no claim here.
// The same holds for step_sjis.
void step_euc(Recogniser<EucState>& r, unsigned char b) {
  using S = EucState;
  if (r.recovering()) return;
  switch (r.state) {
    case S::Start:
      if (!is_high(b)) {
        // printable or control: stays between characters
      } else if (in_range(b, 0xA1, 0xFE)) {
        r.state = S::SecondByte;
      } else if (b == 0x8E) {
        r.state = S::KanaByte;
      } else if (b == 0x8F) {
        r.state = S::X0212First;
      } else {
        r.fail();
      }
      return;
    case S::SecondByte:
      if (in_range(b, 0xA1, 0xFE)) {
        r.state = S::Start;
        ++r.pairs;
        r.weight += 2;
        // A single JIS X 0212 character earlier in the text is enough to keep the claim at
        // EucX0212 for the ordinary pairs after it.
        r.result = r.x0212 ? Detected::EucX0212 : Detected::Euc;
      } else {
        r.fail();
      }
      return;
    case S::KanaByte:
      if (in_range(b, 0xA1, 0xDF)) {
        r.state = S::Start;
        // Three, although the character has two bytes: 8E B1 is also one Shift_JIS pair of weight
        // 2, and the extra point lets EUC-JP win. It is not counted in pairs.
        r.weight += 3;
        r.result = Detected::Euc;
      } else {
        r.fail();
      }
      return;
    case S::X0212First:
      if (in_range(b, 0xA1, 0xFE)) r.state = S::X0212Second;
      else r.fail();
      return;
    case S::X0212Second:
      if (in_range(b, 0xA1, 0xFE)) {
        r.state = S::Start;
        ++r.pairs;
        // Shift_JIS can reach the same score: 8F B0 A1 reads there as a pair (2) and a katakana
        // (1), also 3 with one pair, so this character alone stays undecided.
        r.weight += 3;
        r.x0212 = true;
        r.result = Detected::EucX0212;
      } else {
        r.fail();
      }
      return;
    case S::Error:
      r.fail();
      return;
  }
}

void step_sjis(Recogniser<SjisState>& r, unsigned char b) {
  using S = SjisState;
  if (r.recovering()) return;
  if (r.state == S::Start) {
    if (!is_high(b)) {
      // printable or control
    } else if (in_range(b, 0xA1, 0xDF)) {
      r.weight += 1;
      r.result = Detected::Sjis;
    } else if (charset::is_sjis_lead(b)) {
      // As code page 932 has them: F0-F9 user-defined codes (phone emoji among them), FA-FC IBM's.
      r.state = S::SecondByte;
    } else {
      r.fail();
    }
  } else if (r.state == S::SecondByte && (in_range(b, 0x40, 0x7E) || in_range(b, 0x80, 0xFC))) {
    r.state = S::Start;
    ++r.pairs;
    r.weight += 2;
    r.result = Detected::Sjis;
  } else {
    r.fail();
  }
}

// A few errors among many characters mark a text as broken; many make it binary.
template <typename State>
Detected broken_result(const Recogniser<State>& r, Detected broken) {
  // Errors per 100 pairs, rounded down: 5 errors in 50 pairs give 10 and the text is broken, 6
  // give 12 and it is binary. The caller must have checked that pairs is not zero, which
  // has_broken_codes() does.
  const long long rate = r.errors * 100 / r.pairs;
  return rate < 12 ? broken : Detected::Binary;
}

template <typename State>
bool has_broken_codes(const Recogniser<State>& r) {
  return r.errors > 0 && r.pairs > 0;
}

// Indexed by the value of Detected, from Undecided (0) to Binary (21), so order and count must
// follow the enum.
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

// Taken from the short names but also used as the bound for kLongNames, so both tables need the
// same length.
constexpr int kNamedCodes = static_cast<int>(sizeof(kShortNames) / sizeof(kShortNames[0]));

}  // namespace

namespace {

// Feeds each byte to all four recognisers, then rates errors, then chooses among the claims. A
// null or empty text leaves every claim at None, which callers see as -1. Zero bytes within the
// length count as control bytes and do not end the text.
Detected detect(const char* text, std::size_t length) {
  Recogniser<AsciiState> ascii;
  Recogniser<JisState> jis;
  Recogniser<EucState> euc;
  Recogniser<SjisState> sjis;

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
    // The claim tells which broken value applies. If the last error withdrew it and nothing
    // restored it, or it is Roman, Kana or X0212, it stays as it is.
    switch (jis.result) {
      case Detected::OldJis: case Detected::OldJisKana: case Detected::OldJisX0212:
        jis.result = broken_result(jis, Detected::OldJisBroken);
        break;
      case Detected::NewJis: case Detected::NewJisKana: case Detected::NewJisX0212:
        jis.result = broken_result(jis, Detected::NewJisBroken);
        break;
      case Detected::Jis1990: case Detected::Jis1990X0212:
        jis.result = broken_result(jis, Detected::Jis1990Broken);
        break;
      default: break;
    }
  } else if (sjis.result != Detected::None && has_broken_codes(sjis)) {
    sjis.result = broken_result(sjis, Detected::SjisBroken);
  } else if (euc.result != Detected::None && has_broken_codes(euc)) {
    euc.result = broken_result(euc, Detected::EucBroken);
  }

  const Detected none = Detected::None;
  // The ASCII recogniser also claims 7-bit JIS text, whose escapes and characters are all control
  // or printable bytes. Its claim therefore counts only when the other three have none.
  if (jis.result == none && euc.result == none && sjis.result == none && ascii.result == Detected::Ascii)
    return Detected::Ascii;
  if (euc.result != none && sjis.result != none) {
    // Many texts are valid in both codes, so weight decides first and pairs second. A4 A2 weighs 2
    // either way, as one EUC-JP pair or two katakana, and EUC-JP wins by 1 pair to 0. E0 A1 is one
    // pair in both and stays undecided.
    if (euc.weight != sjis.weight) return euc.weight > sjis.weight ? euc.result : sjis.result;
    if (euc.pairs != sjis.pairs) return euc.pairs > sjis.pairs ? euc.result : sjis.result;
    return Detected::Undecided;
  }
  if (euc.result != none) return euc.result;
  if (sjis.result != none) return sjis.result;
  // Reached only without an EUC-JP or Shift_JIS claim; 7-bit text never raises one, while a valid
  // high character in JIS text overrides the JIS claim.
  return jis.result;
}

}  // namespace

int detect_japanese_code(const char* text, std::size_t length) { return static_cast<int>(detect(text, length)); }

int code_kind_of(int code) {
  using codec::CodeKind;
  // Stays in force for None and for numbers outside the enum; the cast below accepts any int
  // because Detected is declared with int as its underlying type.
  CodeKind kind = CodeKind::kUnknown;
  switch (static_cast<Detected>(code)) {
    case Detected::Undecided: kind = CodeKind::kUndecided; break;
    case Detected::Ascii: kind = CodeKind::kAscii; break;
    case Detected::Roman: case Detected::Kana: case Detected::X0212:
    case Detected::OldJis: case Detected::OldJisKana: case Detected::OldJisX0212:
    case Detected::NewJis: case Detected::NewJisKana: case Detected::NewJisX0212:
    case Detected::Jis1990: case Detected::Jis1990X0212:
      kind = CodeKind::kIso2022Jp;
      break;
    case Detected::Euc: case Detected::EucX0212: kind = CodeKind::kEucJp; break;
    case Detected::Sjis: kind = CodeKind::kShiftJis; break;
    case Detected::OldJisBroken: case Detected::NewJisBroken: case Detected::Jis1990Broken:
    case Detected::EucBroken: case Detected::SjisBroken:
      kind = CodeKind::kBroken;
      break;
    case Detected::Binary: kind = CodeKind::kBinary; break;
    case Detected::None: break;
  }
  return kind;
}

const char* code_short_name(int code) {
  // The range check also catches -1, which would otherwise read before the table. The returned
  // pointer is to static text and must not be freed.
  return code >= 0 && code < kNamedCodes ? kShortNames[code] : "unknown";
}

const char* code_long_name(int code) {
  return code >= 0 && code < kNamedCodes ? kLongNames[code] : "Unknown";
}
