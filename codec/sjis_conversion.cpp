// Conversion of ISO-2022-JP, EUC-JP and Shift_JIS text to clean Shift_JIS: a reader folds line breaks,
// one converter per source code writes Shift_JIS, half-width katakana become full-width, JIS X 0212
// characters become the geta mark and every line break leaves as LF.
//
// One rule holds for malformed input in every converter: a character cut short by a byte that cannot
// belong to it is dropped, and that byte is never turned into a zero byte and never takes a line
// break with it.
#include "codec/sjis_conversion.h"

#include <cstring>
#include <utility>

#include "codec/code_detection.h"
#include "codec/code_kind.h"
#include "codec/kept_character.h"
#include "codec/sjis_char.h"

namespace {

constexpr int kEnd = -1;  // the reader's end marker
constexpr int kNothing = -2;

constexpr int kEsc = 0x1B;
constexpr int kShiftOut = 0x0E;
constexpr int kShiftIn = 0x0F;
constexpr int kNewline = '\n';

// Modes of the ISO-2022-JP converter, as set by escape sequences and SO / SI.
constexpr int kModeKanji = 6;
constexpr int kModeAscii = 7;
constexpr int kModeShiftedKana = 8;
constexpr int kModeKana = 9;
constexpr int kModeSupplementary = 10;

// Delivers the source bytes with CR LF, a lone CR and a lone LF each folded to one LF, and takes one
// byte back on request.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  int read() {
    if (given_back_ != kNothing) {
      // A given-back byte leaves the CR flag alone, so a LF that stood for CR still swallows the LF
      // of its CR LF pair.
      return std::exchange(given_back_, kNothing);
    }
    while (pos_ < text_.size()) {
      const auto b = static_cast<unsigned char>(text_[pos_++]);
      if (b == '\n' && after_cr_) {
        after_cr_ = false;
        continue;
      }
      after_cr_ = b == '\r';
      return after_cr_ ? kNewline : b;
    }
    after_cr_ = false;
    return kEnd;
  }

  void give_back(int b) {
    if (b != kEnd) given_back_ = b;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool after_cr_ = false;
  int given_back_ = kNothing;
};

bool in_range(int b, int low, int high) { return b >= low && b <= high; }

// JIS and EUC bytes to row or cell numbers 1-94; 0 for anything else.
int jis_number(int b) { return in_range(b, 0x21, 0x7E) ? b - 0x20 : 0; }
int euc_number(int b) { return in_range(b, 0xA1, 0xFE) ? b - 0xA0 : 0; }

// JIS X 0208 row and cell to the Shift_JIS pair.
unsigned char sjis_lead(int row) {
  if (row == 0) return 0;
  return static_cast<unsigned char>(row <= 62 ? (row + 1) / 2 + 0x80 : (row + 1) / 2 + 0xC0);
}

unsigned char sjis_trail(int row, int cell) {
  if (cell == 0) return 0;
  if (row % 2 == 1) return static_cast<unsigned char>(cell <= 63 ? cell + 0x3F : cell + 0x40);
  return static_cast<unsigned char>(cell + 0x9E);
}

void put_char(codec::ByteSink& out, int row, int cell) {
  out.put(sjis_lead(row));
  out.put(sjis_trail(row, cell));
}

void put_geta(codec::ByteSink& out) {
  out.put(0x81);
  out.put(0xAC);
}

// A JIS X 0212 character (row and cell 1-94): the geta mark, or kept for a Unicode result.
void put_supplementary(codec::ByteSink& out, int row, int cell, codec::Unmappable unmappable) {
  if (unmappable == codec::Unmappable::Substitute) {
    put_geta(out);
    return;
  }
  char kept[codec::kKeptCharacterSize];
  codec::PutKeptCharacter(kept, codec::JisX0212Value(row, cell));
  out.append(reinterpret_cast<const unsigned char*>(kept), sizeof kept);
}

// Full-width JIS X 0208 forms of the half-width katakana 21-5F (also written A1-DF): row, cell.
struct RowCell {
  int row;
  int cell;
};

constexpr RowCell kFullWidthKana[63] = {
    {1, 3},  {1, 54}, {1, 55}, {1, 2},  {1, 6},  {5, 82}, {5, 1},  {5, 3},  {5, 5},  // 。「」、・ヲァィゥ
    {5, 7},  {5, 9},  {5, 67}, {5, 69}, {5, 71}, {5, 35}, {1, 28},                    // ェォャュョッー
    {5, 2},  {5, 4},  {5, 6},  {5, 8},  {5, 10},                                      // アイウエオ
    {5, 11}, {5, 13}, {5, 15}, {5, 17}, {5, 19},                                      // カキクケコ
    {5, 21}, {5, 23}, {5, 25}, {5, 27}, {5, 29},                                      // サシスセソ
    {5, 31}, {5, 33}, {5, 36}, {5, 38}, {5, 40},                                      // タチツテト
    {5, 42}, {5, 43}, {5, 44}, {5, 45}, {5, 46},                                      // ナニヌネノ
    {5, 47}, {5, 50}, {5, 53}, {5, 56}, {5, 59},                                      // ハヒフヘホ
    {5, 62}, {5, 63}, {5, 64}, {5, 65}, {5, 66},                                      // マミムメモ
    {5, 68}, {5, 70}, {5, 72},                                                        // ヤユヨ
    {5, 73}, {5, 74}, {5, 75}, {5, 76}, {5, 77},                                      // ラリルレロ
    {5, 79}, {5, 83}, {1, 11}, {1, 12},                                               // ワン゛゜
};

bool is_kana(int b) { return in_range(b, 0x21, 0x5F) || in_range(b, 0xA1, 0xDF); }

RowCell full_width_kana(int kana) { return kFullWidthKana[(kana & 0x7F) - 0x21]; }

// ｶ to ﾄ and ﾊ to ﾎ take the voiced mark; ﾊ to ﾎ also the semi-voiced one.
bool is_voiceable(int kana) {
  const int low = kana & 0x7F;
  return in_range(low, 0x36, 0x44) || in_range(low, 0x4A, 0x4E);
}
bool is_semi_voiceable(int kana) { return in_range(kana & 0x7F, 0x4A, 0x4E); }

// Writes a half-width katakana as full-width, combining a voiced or semi-voiced mark that follows.
// `seven_bit_marks`: 5E and 5F count as marks too (the JIS katakana modes).
void put_kana(codec::ByteSink& out, Reader& in, int kana, bool seven_bit_marks) {
  RowCell form = full_width_kana(kana);
  const int next = in.read();
  if (is_voiceable(kana) && (next == 0xDE || (seven_bit_marks && next == 0x5E))) {
    form.cell += 1;
  } else if (is_semi_voiceable(kana) && (next == 0xDF || (seven_bit_marks && next == 0x5F))) {
    form.cell += 2;
  } else {
    in.give_back(next);
  }
  put_char(out, form.row, form.cell);
}

// Reads the rest of an escape sequence (ESC already read) and returns the mode it selects. Bytes
// that fit no known sequence are skipped; the end of the text selects two-byte mode.
int read_escape_sequence(Reader& in) {
  enum class Step { kStart, kDollar, kParen, kAmpersand, kDollarParen, kAmpersandAt };
  Step step = Step::kStart;
  for (;;) {
    const int b = in.read();
    if (b == kEnd) return kModeKanji;
    switch (step) {
      case Step::kStart:
        if (b == '$') step = Step::kDollar;
        else if (b == '(') step = Step::kParen;
        else if (b == '&') step = Step::kAmpersand;
        break;
      case Step::kParen:
        if (b == 'B' || b == 'J') return kModeAscii;
        if (b == 'I') return kModeKana;
        break;
      case Step::kDollar:
        if (b == '@' || b == 'B') return kModeKanji;
        if (b == '(') step = Step::kDollarParen;
        break;
      case Step::kDollarParen:
        if (b == 'D') return kModeSupplementary;
        break;
      case Step::kAmpersand:
        if (b == '@') step = Step::kAmpersandAt;
        break;
      case Step::kAmpersandAt:
        if (b == kEsc) step = Step::kStart;  // ESC & @ announces the designation that follows
        break;
    }
  }
}

void convert_iso2022jp(Reader& in, codec::ByteSink& out, codec::Unmappable unmappable) {
  int mode = kModeAscii;
  for (int c = in.read(); c != kEnd; c = in.read()) {
    if (c == kEsc) {
      mode = read_escape_sequence(in);
      continue;
    }
    if (c == kShiftOut) {
      mode = kModeShiftedKana;
      continue;
    }
    if (c == kShiftIn) {
      mode = kModeAscii;
      continue;
    }
    switch (mode) {
      case kModeKanji:
      case kModeSupplementary: {
        // A byte that cannot start a character is dropped, but a line break stays one; the mode
        // goes on, so the next line's characters still convert.
        if (jis_number(c) == 0) {
          if (c == kNewline) out.put(kNewline);
          break;
        }
        const int second = in.read();
        if (jis_number(second) == 0) {
          in.give_back(second);  // the first byte is dropped; the second is read again on its own
          break;
        }
        if (mode == kModeKanji) put_char(out, jis_number(c), jis_number(second));
        else put_supplementary(out, jis_number(c), jis_number(second), unmappable);
        break;
      }
      case kModeShiftedKana:
      case kModeKana:
        if (is_kana(c)) put_kana(out, in, c, true);
        else if (c == kNewline) out.put(kNewline);
        break;
      default:
        out.put(static_cast<unsigned char>(c));  // ASCII mode: every byte as it is, LF included
        break;
    }
  }
}

void convert_euc_jp(Reader& in, codec::ByteSink& out, codec::Unmappable unmappable) {
  int pending = kNothing;  // a byte to handle before reading on
  for (;;) {
    const int c = pending != kNothing ? std::exchange(pending, kNothing) : in.read();
    if (c == kEnd) break;
    if (c < 0x80) {
      out.put(static_cast<unsigned char>(c));
    } else if (c == 0x8E) {
      // Single shift 2: one half-width katakana, perhaps followed by 8E and a voicing mark.
      const int kana = in.read();
      if (!is_kana(kana)) {
        in.give_back(kana);  // a lone 8E is dropped
        continue;
      }
      const int next = in.read();
      if (next != 0x8E) {
        const RowCell form = full_width_kana(kana);
        put_char(out, form.row, form.cell);
        in.give_back(next);
        continue;
      }
      const int mark = in.read();
      RowCell form = full_width_kana(kana);
      if (is_voiceable(kana) && mark == 0xDE) {
        form.cell += 1;
      } else if (is_semi_voiceable(kana) && mark == 0xDF) {
        form.cell += 2;
      } else {
        in.give_back(mark);
        pending = 0x8E;  // the second 8E opens the next character
      }
      put_char(out, form.row, form.cell);
    } else if (c == 0x8F) {
      // Single shift 3: a JIS X 0212 character, shown as the geta mark (or kept).
      const int first = in.read();
      if (euc_number(first) == 0) {
        in.give_back(first);
        continue;
      }
      const int second = in.read();
      if (euc_number(second) == 0) {
        in.give_back(second);
        continue;
      }
      put_supplementary(out, euc_number(first), euc_number(second), unmappable);
    } else if (euc_number(c) != 0) {
      const int second = in.read();
      if (euc_number(second) == 0) {
        in.give_back(second);  // the first byte is dropped; the second starts the next character
        continue;
      }
      put_char(out, euc_number(c), euc_number(second));
    } else {
      out.put(static_cast<unsigned char>(c));  // 80-8D, 90-A0 and FF pass unchanged
    }
  }
}


void normalise_sjis(Reader& in, codec::ByteSink& out) {
  for (int c = in.read(); c != kEnd; c = in.read()) {
    if (c < 0x80) {
      out.put(static_cast<unsigned char>(c));
    } else if (in_range(c, 0xA1, 0xDF)) {
      put_kana(out, in, c, false);
    } else if (codec::is_sjis_lead(static_cast<unsigned char>(c))) {
      const int second = in.read();
      if (second != kEnd && codec::is_sjis_trail(static_cast<unsigned char>(second))) {
        out.put(static_cast<unsigned char>(c));
        out.put(static_cast<unsigned char>(second));
      } else {
        in.give_back(second);  // the first byte is dropped; the second starts the next character
      }
    }
    // 80, A0 and FD-FF are dropped.
  }
}

void copy_ascii(Reader& in, codec::ByteSink& out) {
  for (int c = in.read(); c != kEnd; c = in.read()) out.put(static_cast<unsigned char>(c));
}

}  // namespace

namespace codec {

int convert_japanese_text_into(int source_kind, std::string_view text, int target_kind, ByteSink& sink,
                               Unmappable unmappable) {
  if (target_kind != kShiftJis) return -1;  // Shift_JIS is the only target on offer

  // A bare line break is handed back as it came, CR LF included.
  if (!text.empty() && text.size() <= 2 && (text[0] == '\r' || text[0] == '\n')) {
    for (const char b : text) sink.put(static_cast<unsigned char>(b));
    return 0;
  }

  if (source_kind == kUnknown) source_kind = code_kind_of(detect_japanese_code(text.data(), text.size()));

  Reader in(text);
  switch (source_kind) {
    case kAscii:
      copy_ascii(in, sink);
      return 0;
    case kIso2022Jp:
      convert_iso2022jp(in, sink, unmappable);
      break;
    case kEucJp:
      convert_euc_jp(in, sink, unmappable);
      break;
    case kShiftJis:
      normalise_sjis(in, sink);
      break;
    default:
      return -1;  // undecided, broken, binary or unknown
  }
  return sink.overflowed() ? -1 : 1;
}

int convert_japanese_text_to(int source_kind, std::string_view text, int target_kind, std::string& out,
                             Unmappable unmappable) {
  ByteSink sink(out);
  return convert_japanese_text_into(source_kind, until_zero(text), target_kind, sink, unmappable);
}

}  // namespace codec

int convert_japanese_text(int source_kind, const char* text, int target_kind, char* out, std::size_t capacity) {
  if (out == nullptr) return -1;
  std::memset(out, 0, capacity);
  if (text == nullptr) return -1;
  codec::ByteSink sink(out, capacity);
  return codec::convert_japanese_text_into(source_kind, text, target_kind, sink);
}

// ---- The same conversions in pieces ----
//
// Each converter above reads its text through Reader and may give one byte back; here the bytes are
// pushed in instead, and a byte that the pulling converter would give back is fed once more in the
// state it returns to. `wait_` says what the next byte completes.

namespace {

// What an ISO-2022-JP converter waits for.
enum IsoWait : int {
  kIsoChar = 0,
  kIsoEscapeStart,
  kIsoEscapeDollar,
  kIsoEscapeParen,
  kIsoEscapeAmpersand,
  kIsoEscapeDollarParen,
  kIsoEscapeAmpersandAt,
  kIsoSecondByte,  // of a two-byte character; first_ holds the first
  kIsoKanaMark,    // a voiced mark that may follow the kana in first_
};

// What an EUC-JP converter waits for.
enum EucWait : int {
  kEucChar = 0,
  kEucKana,        // the kana after single shift 2
  kEucKanaNext,    // the byte after that kana (first_): another 8E, for a voicing mark
  kEucKanaMark,    // the mark after 8E
  kEucSupplementaryFirst,
  kEucSupplementarySecond,
  kEucSecondByte,  // of a two-byte character; first_ holds the first
};

inline char* put_crlf(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

inline char* put_pair(char* out, RowCell form) {
  out[0] = static_cast<char>(sjis_lead(form.row));
  out[1] = static_cast<char>(sjis_trail(form.row, form.cell));
  return out + 2;
}

inline char* put_geta_pair(char* out) {
  out[0] = static_cast<char>(0x81);
  out[1] = static_cast<char>(0xAC);
  return out + 2;
}

}  // namespace

namespace codec {

char* StreamingJapaneseConverter::put_supplementary_pair(char* out, int row, int cell) const {
  if (unmappable_ == Unmappable::Substitute) return put_geta_pair(out);
  return PutKeptCharacter(out, JisX0212Value(row, cell));
}

char* StreamingJapaneseConverter::feed_iso2022jp(int c, char* out) {
  for (;;) {
    switch (wait_) {
      case kIsoChar:
        if (c == kEsc) {
          wait_ = kIsoEscapeStart;
        } else if (c == kShiftOut) {
          mode_ = kModeShiftedKana;
        } else if (c == kShiftIn) {
          mode_ = kModeAscii;
        } else if (mode_ == kModeKanji || mode_ == kModeSupplementary) {
          if (jis_number(c) != 0) {
            first_ = c;
            wait_ = kIsoSecondByte;
          } else if (c == kNewline) {
            out = put_crlf(out);
          }
        } else if (mode_ == kModeShiftedKana || mode_ == kModeKana) {
          if (is_kana(c)) {
            first_ = c;
            wait_ = kIsoKanaMark;
          } else if (c == kNewline) {
            out = put_crlf(out);
          }
        } else if (c == kNewline) {
          out = put_crlf(out);
        } else {
          *out++ = static_cast<char>(c);
        }
        return out;
      case kIsoEscapeStart:
        if (c == '$') wait_ = kIsoEscapeDollar;
        else if (c == '(') wait_ = kIsoEscapeParen;
        else if (c == '&') wait_ = kIsoEscapeAmpersand;
        return out;
      case kIsoEscapeParen:
        if (c == 'B' || c == 'J') {
          mode_ = kModeAscii;
          wait_ = kIsoChar;
        } else if (c == 'I') {
          mode_ = kModeKana;
          wait_ = kIsoChar;
        }
        return out;
      case kIsoEscapeDollar:
        if (c == '@' || c == 'B') {
          mode_ = kModeKanji;
          wait_ = kIsoChar;
        } else if (c == '(') {
          wait_ = kIsoEscapeDollarParen;
        }
        return out;
      case kIsoEscapeDollarParen:
        if (c == 'D') {
          mode_ = kModeSupplementary;
          wait_ = kIsoChar;
        }
        return out;
      case kIsoEscapeAmpersand:
        if (c == '@') wait_ = kIsoEscapeAmpersandAt;
        return out;
      case kIsoEscapeAmpersandAt:
        if (c == kEsc) wait_ = kIsoEscapeStart;
        return out;
      case kIsoSecondByte:
        wait_ = kIsoChar;
        if (jis_number(c) == 0) continue;  // the first byte is dropped; this one is read on its own
        if (mode_ == kModeKanji) return put_pair(out, RowCell{jis_number(first_), jis_number(c)});
        return put_supplementary_pair(out, jis_number(first_), jis_number(c));
      case kIsoKanaMark: {
        wait_ = kIsoChar;
        RowCell form = full_width_kana(first_);
        if (is_voiceable(first_) && (c == 0xDE || c == 0x5E)) {
          form.cell += 1;
        } else if (is_semi_voiceable(first_) && (c == 0xDF || c == 0x5F)) {
          form.cell += 2;
        } else {
          out = put_pair(out, form);
          continue;  // not a mark: read on its own
        }
        return put_pair(out, form);
      }
      default:
        return out;
    }
  }
}

char* StreamingJapaneseConverter::feed_euc_jp(int c, char* out) {
  for (;;) {
    switch (wait_) {
      case kEucChar:
        if (c < 0x80) {
          if (c == kNewline) return put_crlf(out);
          *out++ = static_cast<char>(c);
        } else if (c == 0x8E) {
          wait_ = kEucKana;
        } else if (c == 0x8F) {
          wait_ = kEucSupplementaryFirst;
        } else if (euc_number(c) != 0) {
          first_ = c;
          wait_ = kEucSecondByte;
        } else {
          *out++ = static_cast<char>(c);  // 80-8D, 90-A0 and FF pass unchanged
        }
        return out;
      case kEucKana:
        if (!is_kana(c)) {
          wait_ = kEucChar;  // a lone 8E is dropped
          continue;
        }
        first_ = c;
        wait_ = kEucKanaNext;
        return out;
      case kEucKanaNext:
        if (c != 0x8E) {
          wait_ = kEucChar;
          out = put_pair(out, full_width_kana(first_));
          continue;
        }
        wait_ = kEucKanaMark;
        return out;
      case kEucKanaMark: {
        RowCell form = full_width_kana(first_);
        if (is_voiceable(first_) && c == 0xDE) {
          form.cell += 1;
        } else if (is_semi_voiceable(first_) && c == 0xDF) {
          form.cell += 2;
        } else {
          // Not a mark: the second 8E opens the next character, which this byte continues.
          out = put_pair(out, form);
          wait_ = kEucKana;
          continue;
        }
        wait_ = kEucChar;
        return put_pair(out, form);
      }
      case kEucSupplementaryFirst:
        wait_ = euc_number(c) == 0 ? kEucChar : kEucSupplementarySecond;
        if (wait_ == kEucChar) continue;
        first_ = c;
        return out;
      case kEucSupplementarySecond:
        wait_ = kEucChar;
        if (euc_number(c) == 0) continue;
        return put_supplementary_pair(out, euc_number(first_), euc_number(c));
      case kEucSecondByte:
        wait_ = kEucChar;
        if (euc_number(c) == 0) continue;  // the first byte is dropped; this one starts anew
        return put_pair(out, RowCell{euc_number(first_), euc_number(c)});
      default:
        return out;
    }
  }
}

// The Shift_JIS pair of a JIS X 0208 character by its two bytes (21-7E each), read from tables
// made of sjis_lead and sjis_trail: the lead by the first byte, the trail by the second and the row's
// parity (the first byte's).
struct JisPairTables {
  unsigned char lead[128] = {};
  unsigned char trail[2][128] = {};
};

constexpr JisPairTables make_jis_pair_tables() {
  JisPairTables t;
  for (int b = 0x21; b <= 0x7E; ++b) {
    const int n = b - 0x20;
    t.lead[b] = static_cast<unsigned char>(n <= 62 ? (n + 1) / 2 + 0x80 : (n + 1) / 2 + 0xC0);
    t.trail[1][b] = static_cast<unsigned char>(n <= 63 ? n + 0x3F : n + 0x40);  // odd rows
    t.trail[0][b] = static_cast<unsigned char>(n + 0x9E);                       // even rows
  }
  return t;
}

constexpr JisPairTables kJisPairs = make_jis_pair_tables();

inline char* put_jis_pair(char* out, unsigned first, unsigned second) {
  out[0] = static_cast<char>(kJisPairs.lead[first]);
  out[1] = static_cast<char>(kJisPairs.trail[first & 1][second]);
  return out + 2;
}

inline bool is_jis_byte(unsigned b) { return b - 0x21u < 94u; }
inline bool is_euc_byte(unsigned b) { return b - 0xA1u < 94u; }

char* StreamingJapaneseConverter::convert(const char* text, std::size_t n, char* out) {
  const bool iso = source_ == Source::Iso2022Jp;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < n; ++i) {
    // Runs that need no state: two-byte characters, and bytes that go out as they are. They hold no
    // line break, so the CR state stays as it was: clear.
    while (wait_ == 0 && !after_cr_ && i < n) {
      if (iso && mode_ == kModeKanji) {
        while (i + 1 < n && is_jis_byte(t[i]) && is_jis_byte(t[i + 1])) {
          out = put_jis_pair(out, t[i], t[i + 1]);
          i += 2;
        }
      } else if (iso ? mode_ == kModeAscii : true) {
        for (; i < n; ++i) {
          const unsigned b = t[i];
          if (!iso && is_euc_byte(b) && i + 1 < n && is_euc_byte(t[i + 1])) {
            out = put_jis_pair(out, b & 0x7F, t[i + 1] & 0x7Fu);  // EUC is JIS with the top bit set
            ++i;
            continue;
          }
          if (b < 0x20 || (!iso && b >= 0x8E)) break;  // line breaks, ESC, SO, SI; EUC's shifts and lead bytes
          *out++ = static_cast<char>(b);
        }
      }
      if (i + 1 >= n) break;
      // A CR LF is one line break in every mode; the common escape sequences set their mode at once.
      if (t[i] == '\r' && t[i + 1] == '\n') {
        out = put_crlf(out);
        i += 2;
        continue;
      }
      if (!iso || t[i] != kEsc || i + 2 >= n) break;
      const unsigned first = t[i + 1], second = t[i + 2];
      if (first == '$' && (second == 'B' || second == '@')) {
        mode_ = kModeKanji;
      } else if (first == '(' && (second == 'B' || second == 'J')) {
        mode_ = kModeAscii;
      } else {
        break;
      }
      i += 3;
    }
    if (i >= n) break;
    const auto b = t[i];
    // CR LF, a lone CR and a lone LF each become one LF, as Reader folds them.
    if (b == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = b == '\r';
    const int c = after_cr_ ? kNewline : b;
    out = iso ? feed_iso2022jp(c, out) : feed_euc_jp(c, out);
  }
  return out;
}


char* StreamingJapaneseConverter::finish(char* out) {
  // Only a kana waiting for its mark is written; every other open character is dropped.
  if (source_ == Source::Iso2022Jp ? wait_ == kIsoKanaMark : (wait_ == kEucKanaNext || wait_ == kEucKanaMark))
    out = put_pair(out, full_width_kana(first_));
  wait_ = 0;
  return out;
}

}  // namespace codec
