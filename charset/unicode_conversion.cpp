// UTF-7 / UTF-8 to Shift_JIS (Windows code page 932) and back, on ICU converters.
//
// The ASCII range is copied by hand in both directions: ICU's cp932 table swaps the control codes
// 1A, 1C and 7F, and copying is quicker anyway. Only runs of other characters go through ICU, and of
// those only the characters that cp932 reads back as themselves; the others take a best fit or geta.
// cp932 is read back from tables taken from ICU at build time (cp932_tables.h), codes that read as no
// character included, so the edge opens no converter; ICU reading whole runs stays as the plain
// reading they must match.
#include "charset/unicode_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "charset/cp932_tables.h"
#include "charset/kept_character.h"
#include "charset/sjis_char.h"
#include "charset/utf7_converter.h"
#include "charset/utf8_converter.h"

namespace unicode {
namespace {

constexpr int kModeUtf7 = 1;
constexpr int kModeUtf8 = 3;
constexpr int kTargetShiftJis = 4;

constexpr char kGeta[] = "\x81\xAC";  // 〓, for characters that have no cp932 form
constexpr int32_t kChunk = 8192;      // UTF-16 units per step between the two converters

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &err));
  if (U_FAILURE(err)) c.reset();
  return c;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The default-ignorable code points that ICU's own callbacks skip when they meet them: they have no
// visible form, so they are dropped rather than shown as geta.
bool IsDroppedCodePoint(UChar32 c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
         (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// cp932 has no code for these characters, but a code whose usual reading is close enough.
const char* BestFit(UChar32 c) {
  switch (c) {
    case 0x301C: return "\x81\x60";  // WAVE DASH -> FULLWIDTH TILDE
    case 0x2016: return "\x81\x61";  // DOUBLE VERTICAL LINE -> PARALLEL TO
    case 0x2212: return "\x81\x7C";  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    case 0x00A2: return "\x81\x91";  // CENT SIGN
    case 0x00A3: return "\x81\x92";  // POUND SIGN
    case 0x00AC: return "\x81\xCA";  // NOT SIGN
    case 0x2014: return "\x81\x5C";  // EM DASH -> HORIZONTAL BAR
    case 0x00A6: return "\xFA\x55";  // BROKEN BAR
    default: return nullptr;
  }
}

// What a character without a cp932 form of its own becomes: its best fit, else geta (two bytes each),
// or nothing (null) when it is ignorable. Lone surrogates and characters outside the BMP become one
// geta each.
const char* Substitute(UChar32 cp) {
  if (IsDroppedCodePoint(cp)) return nullptr;
  const char* bytes = BestFit(cp);
  return bytes != nullptr ? bytes : kGeta;
}

// From-Unicode callback of the cp932 converter. The writer below hands ICU only characters that map,
// so this is a safety net: it writes the same substitutes.
void ToCp932Callback(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32 cp,
                     UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
  *err = U_ZERO_ERROR;
  if (const char* bytes = Substitute(cp)) ucnv_cbFromUWriteBytes(args, bytes, 2, 0, err);
}

// The characters that ICU's cp932 table writes as bytes which read back as the same character. The
// table also has one-way entries that it uses even with fallbacks off (U+F86F is written 87 82, which
// reads back as U+2116); a character outside this set is never handed to ICU. cp932 has nothing beyond
// the BMP, so the set is a bitmap of the BMP (baked, or taken from ICU in the generator).
class RoundTripSet {
 public:
  static RoundTripSet Get();
  bool ok() const { return bits_ != nullptr; }

  bool Contains(UChar32 c) const {
    return c >= 0 && c < 0x10000 && (bits_[static_cast<std::size_t>(c) >> 6] >> (c & 63) & 1) != 0;
  }

  // How many UTF-16 units at the start of [s, e) hold characters of the set (surrogates never do).
  std::size_t Span(const UChar* s, const UChar* e) const {
    const UChar* p = s;
    while (p < e && Contains(*p) && !U16_IS_SURROGATE(*p)) ++p;
    return static_cast<std::size_t>(p - s);
  }

 explicit RoundTripSet(const std::uint64_t* bits) : bits_(bits) {}

 private:
  const std::uint64_t* bits_;  // null when ICU cannot give the set
};

// To-Unicode callback for reading cp932 for display: every undecodable sequence is one U+FFFD.
void ReplacementCharCallback(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                             UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// Walks UTF-7 the way a decoder does, to tell whether a given byte is read in direct mode.
class Utf7Modes {
 public:
  explicit Utf7Modes(std::string_view text) : text_(text) {}

  // Whether the byte at `i` is read outside a base64 run. Positions must be asked in rising order.
  bool IsDirectAt(std::size_t i) {
    // A byte that ends a base64 run is itself read in direct mode, unless it is the "-" that closes it.
    while (pos_ < i || (pos_ == i && shifted_ && !IsBase64(text_[i]))) Step();
    return pos_ == i && !shifted_;
  }

  static bool IsBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  }

 private:
  void Step() {
    const char c = text_[pos_];
    if (shifted_) {
      if (IsBase64(c)) {
        ++pos_;
      } else {
        shifted_ = false;  // the byte ending the run is read again in direct mode, except "-"
        if (c == '-') ++pos_;
      }
    } else if (c == '+' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '-') {
      pos_ += 2;  // "+-" is a plus sign
    } else {
      if (c == '+' && pos_ + 1 < text_.size() && IsBase64(text_[pos_ + 1])) shifted_ = true;
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool shifted_ = false;
};

struct Utf7Context {
  const char* begin;
  Utf7Modes modes;
};

// To-Unicode callback of the UTF-7 converter. RFC 2152 does not let "~", "\" or control codes stand
// unencoded, nor a "+" that opens no base64 run; mail does it anyway, so a single such ASCII byte read
// in direct mode stands for itself. Everything else (8-bit bytes, leftover bits) stays an error.
void LenientUtf7Callback(const void* context, UConverterToUnicodeArgs* args, const char* bytes,
                         int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  if (reason != UCNV_ILLEGAL || *err != U_ILLEGAL_CHAR_FOUND || length != 1) return;
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b >= 0x80) return;
  auto* ctx = static_cast<Utf7Context*>(const_cast<void*>(context));
  // The converter reports the byte with its source pointer just past it.
  const auto offset = args->source - ctx->begin;
  if (offset < 1 || !ctx->modes.IsDirectAt(static_cast<std::size_t>(offset - 1))) return;
  *err = U_ZERO_ERROR;
  const UChar c = b;
  ucnv_cbToUWriteUChars(args, &c, 1, 0, err);
}

// Appends UTF-16 text to a cp932 byte string: ASCII by copy, runs of characters that round-trip
// through ICU, and every other character as its substitute.
class Cp932Writer {
 public:
  Cp932Writer(std::string& out, charset::Unmappable unmappable)
      : out_(out), start_(out.size()), unmappable_(unmappable), cnv_(Open("windows-31j")), round_trip_(RoundTripSet::Get()) {
    if (!cnv_) return;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(cnv_.get(), ToCp932Callback, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) cnv_.reset();
  }

  bool ok() const { return cnv_ && round_trip_.ok(); }

  // `last` says that no more text follows; otherwise a surrogate pair may continue in the next call.
  bool Write(const UChar* s, const UChar* e, bool last) {
    if (pending_lead_ != 0 && (s < e || last)) {
      UChar32 cp = pending_lead_;
      pending_lead_ = 0;
      if (s < e && U16_IS_TRAIL(*s)) cp = U16_GET_SUPPLEMENTARY(cp, *s++);
      WriteSubstitute(cp);
    }
    while (s < e) {
      if (*s < 0x80) {
        const UChar* a = s;
        while (a < e && *a < 0x80) ++a;
        const std::size_t base = out_.size();
        out_.resize(base + static_cast<std::size_t>(a - s));
        for (std::size_t i = 0; s < a; ++s, ++i) out_[base + i] = static_cast<char>(*s);
        continue;
      }
      const UChar* a = s;
      while (a < e && *a >= 0x80) ++a;
      const UChar* mapped = s + round_trip_.Span(s, a);
      if (mapped > s) {
        if (!Encode(s, mapped)) return false;
        s = mapped;
        continue;
      }
      UChar32 cp = *s++;
      if (U16_IS_LEAD(cp)) {
        if (s == e && !last) {
          pending_lead_ = static_cast<UChar>(cp);  // its trail may start the next call
          break;
        }
        if (s < e && U16_IS_TRAIL(*s)) cp = U16_GET_SUPPLEMENTARY(cp, *s++);
      }
      WriteSubstitute(cp);
    }
    return true;
  }

 private:
  void WriteSubstitute(UChar32 cp) {
    if (unmappable_ == charset::Unmappable::Keep) {
      if (cp == 0xFEFF && out_.size() == start_) return;  // a leading byte-order mark goes
      if (U_IS_SURROGATE(cp)) cp = 0xFFFD;  // a lone surrogate is no character
      char kept[charset::kKeptCharacterSize];
      out_.append(kept, static_cast<std::size_t>(charset::PutKeptCharacter(kept, static_cast<char32_t>(cp)) - kept));
      return;
    }
    if (const char* bytes = Substitute(cp)) out_.append(bytes, 2);
  }

  // Characters that all round-trip, so ICU keeps no state between calls.
  bool Encode(const UChar* s, const UChar* e) {
    char buf[2 * kChunk];
    for (;;) {
      char* t = buf;
      UErrorCode err = U_ZERO_ERROR;
      ucnv_fromUnicode(cnv_.get(), &t, buf + sizeof buf, &s, e, nullptr, true, &err);
      out_.append(buf, static_cast<std::size_t>(t - buf));
      if (err == U_BUFFER_OVERFLOW_ERROR) continue;
      return U_SUCCESS(err);
    }
  }

  std::string& out_;
  std::size_t start_;  // where this text starts in out_
  charset::Unmappable unmappable_;
  Converter cnv_;
  RoundTripSet round_trip_;
  UChar pending_lead_ = 0;  // a lead surrogate that ended the last call
};

// Reads `src` with the converter `in` a buffer of UTF-16 at a time, handing each to
// `use(units, end, last)`. False when `in` reports an error or `use` answers false.
template <typename Use>
bool ReadAsUtf16(UConverter* in, std::string_view src, Use&& use) {
  UChar buf[kChunk];
  const char* s = src.data();
  const char* e = s + src.size();
  for (;;) {
    UChar* t = buf;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(in, &t, buf + kChunk, &s, e, nullptr, true, &err);
    const bool more = err == U_BUFFER_OVERFLOW_ERROR;
    if (U_FAILURE(err) && !more) return false;
    if (!use(static_cast<const UChar*>(buf), static_cast<const UChar*>(t), !more)) return false;
    if (!more) return true;
  }
}

// Reads `src` with the converter `in` and writes it as cp932. False when `in` reports an error.
bool Transcode(UConverter* in, std::string_view src, std::string& out, charset::Unmappable unmappable) {
  Cp932Writer writer(out, unmappable);
  if (!writer.ok()) return false;
  return ReadAsUtf16(in, src, [&](const UChar* s, const UChar* e, bool last) { return writer.Write(s, e, last); });
}

// What the cp932 writer makes of each BMP character from U+0080 on: 0 when it drops the character,
// one byte below 0x100, otherwise lead << 8 | trail; empty when ICU fails. Characters that round-trip
// are handed to ICU a block at a time (a block whose every character gave two bytes is read off
// pairwise; any other block is converted character by character), the others take their substitutes.
// Surrogates stay 0: strict UTF-8 never yields them.
std::vector<std::uint16_t> Cp932TableFromIcu(const RoundTripSet& round_trip) {
  std::vector<std::uint16_t> codes(0x10000, 0);
  Converter cnv = Open("windows-31j");
  if (!cnv || !round_trip.ok()) return {};
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(cnv.get(), ToCp932Callback, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return {};
  constexpr int kBlock = 256;
  UChar units[kBlock];
  char bytes[2 * kBlock + 8];
  for (UChar32 block = 0x80; block < 0x10000; block += kBlock) {
    int n = 0;
    for (UChar32 c = block; c < block + kBlock && c < 0x10000; ++c) {
      if (c < 0x80 || U_IS_SURROGATE(c)) continue;
      if (round_trip.Contains(c)) {
        units[n++] = static_cast<UChar>(c);
      } else if (const char* substitute = Substitute(c)) {
        codes[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(
            static_cast<unsigned char>(substitute[0]) << 8 | static_cast<unsigned char>(substitute[1]));
      }
    }
    if (n == 0) continue;
    err = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(cnv.get(), bytes, sizeof bytes, units, n, &err);
    if (U_FAILURE(err)) return {};
    if (length == 2 * n) {
      for (int i = 0; i < n; ++i)
        codes[units[i]] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) << 8 |
                                                     static_cast<unsigned char>(bytes[2 * i + 1]));
      continue;
    }
    for (int i = 0; i < n; ++i) {
      err = U_ZERO_ERROR;
      const int32_t one = ucnv_fromUChars(cnv.get(), bytes, sizeof bytes, &units[i], 1, &err);
      if (U_FAILURE(err) || one > 2) return {};
      codes[units[i]] = one == 0   ? 0
                        : one == 1 ? static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]))
                                   : static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                                static_cast<unsigned char>(bytes[1]));
    }
  }
  return codes;
}

// UTF-8 read leniently: each ill-formed sequence becomes U+FFFD, which has no cp932 form and so becomes
// geta. (Strict UTF-8 is read by its converter, utf8_converter.h.)
std::optional<std::string> LenientUtf8ToCp932(std::string_view utf8, charset::Unmappable unmappable) {
  if (IsAscii(utf8)) return std::string(utf8);
  Converter in = Open("UTF-8");
  if (!in) return std::nullopt;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(in.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  if (!Transcode(in.get(), utf8, out, unmappable)) return std::nullopt;
  return out;
}

// Appends cp932 bytes holding no single ASCII character as UTF-8.
bool AppendCp932AsUtf8(UConverter* in, std::string_view run, std::string& out) {
  return ReadAsUtf16(in, run, [&](const UChar* s, const UChar* e, bool) {
    // A surrogate pair split at the end of the buffer would end up as two U+FFFD; cp932 decodes to
    // the BMP only, so that cannot happen.
    const auto units = static_cast<int32_t>(e - s);
    int32_t needed = 0;
    UErrorCode uerr = U_ZERO_ERROR;
    u_strToUTF8WithSub(nullptr, 0, &needed, s, units, 0xFFFD, nullptr, &uerr);
    const std::size_t base = out.size();
    out.resize(base + static_cast<std::size_t>(needed));
    uerr = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data() + base, needed, &needed, s, units, 0xFFFD, nullptr, &uerr);
    return U_SUCCESS(uerr);
  });
}

// Appends one code point as UTF-8.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The Unicode characters of JIS X 0212 by row and cell, read once from ICU's EUC-JP (8F, then row and
// cell with the top bit set); U+FFFD where JIS X 0212 assigns nothing.
class JisX0212Table {
 public:
  static const JisX0212Table& Get() {
    static const JisX0212Table table;
    return table;
  }
  char32_t operator()(int row, int cell) const { return chars_[static_cast<std::size_t>((row - 1) * 94 + (cell - 1))]; }

 private:
  JisX0212Table() : chars_(94 * 94, 0xFFFD) {
    Converter in = Open("euc-jp-2007");
    if (!in) return;
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        const char bytes[3] = {static_cast<char>(0x8F), static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
        UChar units[4];
        UErrorCode err = U_ZERO_ERROR;
        ucnv_resetToUnicode(in.get());
        const int32_t n = ucnv_toUChars(in.get(), units, 4, bytes, 3, &err);
        if (U_FAILURE(err) || n < 1) continue;
        UChar32 c = units[0];
        if (U16_IS_LEAD(units[0]) && n >= 2 && U16_IS_TRAIL(units[1])) c = U16_GET_SUPPLEMENTARY(units[0], units[1]);
        chars_[static_cast<std::size_t>((row - 1) * 94 + (cell - 1))] = static_cast<char32_t>(c);
      }
    }
  }

  std::vector<char32_t> chars_;
};

// The character a kept character stands for, or nothing when its bytes are no kept character: a value
// that cp932 holds itself is raw bytes that only look like one.
std::optional<char32_t> KeptCharacterAt(std::string_view text) {
  const auto value = charset::ReadKeptCharacter(text);
  if (!value) return std::nullopt;
  if (*value >= charset::kJisX0212Base) {
    const auto index = static_cast<int>(*value - charset::kJisX0212Base);
    return JisX0212Table::Get()(index / 94 + 1, index % 94 + 1);
  }
  if (*value < 0x80 || RoundTripSet::Get().Contains(static_cast<UChar32>(*value))) return std::nullopt;
  return *value;
}

// A converted text ends at its first U+0000, as a zero-terminated result does. No double-byte cp932
// character holds a zero byte, so the first zero byte is that character.
void EndAtFirstNul(std::string& cp932) {
  if (const std::size_t nul = cp932.find('\0'); nul != std::string::npos) cp932.resize(nul);
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8, charset::Unmappable unmappable) {
  if (IsAscii(utf8)) return std::string(utf8);
  return charset::ConvertStrictUtf8(utf8, unmappable);
}

std::optional<std::string> Utf7ToCp932(std::string_view utf7, charset::Unmappable unmappable) {
  return charset::ConvertUtf7(utf7, unmappable);
}

std::optional<std::string> Utf7ToCp932ThroughIcu(std::string_view utf7, charset::Unmappable unmappable) {
  if (IsAscii(utf7) && utf7.find('+') == std::string_view::npos) {
    std::string out(utf7);
    EndAtFirstNul(out);
    return out;
  }
  Converter in = Open("UTF-7");
  if (!in) return std::nullopt;
  Utf7Context context{utf7.data(), Utf7Modes(utf7)};
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(in.get(), LenientUtf7Callback, &context, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  // A "+" that ends the text opens a run with nothing in it, and the converter drops it without a
  // word; it stands for itself like any other stray "+".
  const bool stray_plus_at_end = !utf7.empty() && utf7.back() == '+' && Utf7Modes(utf7).IsDirectAt(utf7.size() - 1);
  if (stray_plus_at_end) utf7.remove_suffix(1);
  std::string out;
  out.reserve(utf7.size() + 1);
  if (!Transcode(in.get(), utf7, out, unmappable)) return std::nullopt;
  if (stray_plus_at_end) out += '+';
  EndAtFirstNul(out);
  return out;
}

int jconv(int mode, const char* source, std::size_t length, int target, char* out, std::size_t capacity) {
  if (target != kTargetShiftJis || out == nullptr || capacity == 0) return 0;
  if (source == nullptr && length != 0) return 0;
  const std::string_view src(source == nullptr ? "" : source, length);
  std::optional<std::string> converted;
  if (mode == kModeUtf7) converted = Utf7ToCp932(src, charset::Unmappable::Substitute);
  else if (mode == kModeUtf8) converted = Utf8ToCp932(src, charset::Unmappable::Substitute);
  if (!converted || converted->size() >= capacity) return 0;
  std::memcpy(out, converted->data(), converted->size());
  out[converted->size()] = '\0';
  return 1;
}

namespace {

// Opens the cp932 reader that writes U+FFFD for every undecodable sequence; null when it cannot.
Converter OpenCp932Reader() {
  Converter in = Open("windows-31j");
  UErrorCode err = U_ZERO_ERROR;
  if (in) ucnv_setToUCallBack(in.get(), ReplacementCharCallback, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) in.reset();
  return in;
}

// What cp932 reads a code as, in UTF-8: every byte 80-FF that is no lead byte, each lead byte with
// each trail byte, and each lead byte standing alone (before a byte that is no trail, or at the end).
// Read from ICU (at build time), so it gives what ICU gives. ICU's reader keeps nothing from one
// character to the next, so a run of codes reads as its codes read one by one, as long as ICU cuts the run where
// sjis_char_length does; a code that ICU does not read as one UTF-16 unit of its own (so where the two
// might cut differently) is left out, and left to ICU with what follows it. A code that reads as no
// character is U+FFFD by rule: it is kept apart from the characters, which the converters may write
// themselves.
class Cp932Utf8Table {
 public:
  static Cp932Utf8Table Get();
  Cp932Utf8Table(const Cp932Utf8Reading* singles, const Cp932Utf8Reading* pairs) : singles_(singles), pairs_(pairs) {}

  // The reading of a code of `n` (1 or 2) bytes at `s`: a lead byte with n = 1 stands alone.
  struct Reading {
    std::string_view utf8;  // empty when the table lacks the code
    bool character;         // false: U+FFFD, the code reads as no character
  };
  Reading Of(const unsigned char* s, std::size_t n) const {
    const Cp932Utf8Reading& e = n == 1 ? singles_[s[0]] : pairs_[static_cast<std::size_t>((s[0] & 0x7Fu) << 8 | s[1])];
    return {{e.bytes, e.length}, e.character};
  }

 private:
  const Cp932Utf8Reading* singles_;  // by byte
  const Cp932Utf8Reading* pairs_;    // by (lead & 7F) << 8 | trail
};

// What a code reads as, when it reads as one UTF-16 unit beyond ASCII: a character of its own (in the
// BMP, as cp932 reads: two or three bytes of UTF-8), or U+FFFD.
void FillCp932Utf8Reading(Cp932Utf8Reading& entry, const UChar* units, std::size_t n) {
  if (n != 1 || U16_IS_SURROGATE(units[0]) || units[0] < 0x80) return;
  const char32_t c = units[0];
  entry.character = c != 0xFFFD;
  if (c < 0x800) {
    entry.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    entry.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    entry.length = 2;
  } else {
    entry.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    entry.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    entry.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    entry.length = 3;
  }
}

// The lines of a row's codes read in one call: the reader keeps no state from one character to the
// next, so each code reads as it does alone, and one that reads as no character becomes U+FFFD. When
// the lines do not come out one for each code, the row stays empty and ICU reads its codes.
void ReadCp932Utf8Row(UConverter* in, const std::string& codes, const std::vector<Cp932Utf8Reading*>& entries) {
  UChar units[3 * 256 + 1];  // no more units than bytes
  UErrorCode err = U_ZERO_ERROR;
  const int32_t got = ucnv_toUChars(in, units, static_cast<int32_t>(std::size(units)), codes.data(),
                                    static_cast<int32_t>(codes.size()), &err);
  if (U_FAILURE(err) || got < 0 || std::count(units, units + got, u'\n') != static_cast<std::ptrdiff_t>(entries.size())) return;
  std::size_t start = 0;
  for (Cp932Utf8Reading* entry : entries) {
    std::size_t end = start;
    while (units[end] != u'\n') ++end;
    FillCp932Utf8Reading(*entry, units + start, end - start);
    start = end + 1;
  }
}

// Fills `singles` (256) and `pairs` (128 * 256) from ICU, a row of codes at a time: the bytes that
// are no lead byte, the lead bytes alone (each before a line break, which is no trail byte), then
// each lead byte with its trails. Both stay empty when ICU cannot open cp932.
void Cp932Utf8ReadingsFromIcu(std::vector<Cp932Utf8Reading>& singles, std::vector<Cp932Utf8Reading>& pairs) {
  Converter in = OpenCp932Reader();
  if (!in) return;
  singles.assign(256, Cp932Utf8Reading{{0, 0, 0}, 0, false});
  pairs.assign(kCp932Utf8PairCount, Cp932Utf8Reading{{0, 0, 0}, 0, false});
  std::string codes;                     // each code of the row on a line of its own
  std::vector<Cp932Utf8Reading*> entries;  // the entry of each code, in the same order
  codes.reserve(3 * 256);
  entries.reserve(256);
  for (const bool leads : {false, true}) {
    codes.clear();
    entries.clear();
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (charset::is_sjis_lead(static_cast<unsigned char>(b)) != leads) continue;
      codes += static_cast<char>(b);
      codes += '\n';
      entries.push_back(&singles[static_cast<std::size_t>(b)]);
    }
    ReadCp932Utf8Row(in.get(), codes, entries);
  }
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    if (!charset::is_sjis_lead(static_cast<unsigned char>(lead))) continue;
    codes.clear();
    entries.clear();
    for (int trail = 0; trail <= 0xFF; ++trail) {
      if (!charset::is_sjis_trail(static_cast<unsigned char>(trail))) continue;
      codes += static_cast<char>(lead);
      codes += static_cast<char>(trail);
      codes += '\n';
      entries.push_back(&pairs[static_cast<std::size_t>((lead & 0x7F) << 8 | trail)]);
    }
    ReadCp932Utf8Row(in.get(), codes, entries);
  }
}

// Appends a run of cp932 characters other than ASCII, read by ICU, as UTF-8; without a converter
// every byte is shown as unknown.
void AppendRunThroughIcu(Converter& in, bool& opened, std::string_view run, std::string& out) {
  if (!opened) {
    in = OpenCp932Reader();
    opened = true;
  }
  const std::size_t mark = out.size();
  if (!in || !AppendCp932AsUtf8(in.get(), run, out)) {
    out.resize(mark);
    for (std::size_t i = 0; i < run.size(); ++i) out += "\xEF\xBF\xBD";
  }
}

// The end of the run that ICU reads from `pos`: up to the next ASCII character or kept character.
template <typename KeptAt>
std::size_t EndOfIcuRun(std::string_view cp932, std::size_t pos, KeptAt&& keptAt) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
  std::size_t end = pos;
  while (end < cp932.size() && bytes[end] >= 0x80 && !keptAt(end)) end += charset::sjis_char_length(cp932, end);
  return end;
}

}  // namespace

// The plain reading: every run of characters other than ASCII goes to ICU whole.
std::string Cp932ToUtf8ThroughIcu(std::string_view cp932, KeptCharacters kept) {
  if (IsAscii(cp932)) return std::string(cp932);
  const bool readKept = kept == KeptCharacters::Read;
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  Converter in;  // opened when first needed
  bool opened = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
  const auto keptAt = [&](std::size_t at) -> std::optional<char32_t> {
    if (!readKept || bytes[at] != charset::kKeptFirstLead) return std::nullopt;
    return KeptCharacterAt(cp932.substr(at));
  };
  for (std::size_t pos = 0; pos < cp932.size();) {
    std::size_t end = pos;
    while (end < cp932.size() && bytes[end] < 0x80) ++end;
    out.append(cp932, pos, end - pos);
    pos = end;
    while (pos < cp932.size() && bytes[pos] >= 0x80) {
      if (const auto keptChar = keptAt(pos)) {
        AppendUtf8(*keptChar, out);  // a kept character is written itself
        pos += charset::kKeptCharacterSize;
        continue;
      }
      end = EndOfIcuRun(cp932, pos, keptAt);
      AppendRunThroughIcu(in, opened, cp932.substr(pos, end - pos), out);
      pos = end;
    }
  }
  return out;
}

namespace {

// The bit of Cp932Utf8Pairs::Entry::sizes that marks a code of two cp932 bytes.
constexpr unsigned char kPairEntry = 2 << 4;
// The bits of Cp932Utf8Pairs::Entry::sizes that hold the cp932 length.
constexpr unsigned char kCp932Length = 3 << 4;
// The bit of Cp932Utf8Pairs::Entry::sizes that marks a code that reads as no character.
constexpr unsigned char kUnknownEntry = 1 << 6;

// The table Cp932Utf8Table holds, laid out for a loop that reads two bytes at a time: one entry for
// every pair of bytes, empty when the first is ASCII. An entry holds the UTF-8 bytes of the code that
// starts there, how many of them there are, how many cp932 bytes the code takes and whether it reads
// as no character (U+FFFD); a lead byte before a byte that is no trail, every code the table lacks and
// the lead byte of kept characters have an empty entry and are left to the careful step.
class Cp932Utf8Pairs {
 public:
  using Entry = Cp932Utf8PairEntry;
  static Cp932Utf8Pairs Get();
  explicit Cp932Utf8Pairs(const Entry* entries) : entries_(entries) {}

  // Indexed by first << 8 | second; every entry for a first byte below 0x80 is empty.
  const Entry* Data() const { return entries_; }

 private:
  const Entry* entries_;
};

Cp932Utf8PairEntry MakePairEntry(Cp932Utf8Table::Reading reading, std::size_t n) {
  Cp932Utf8PairEntry e{{0, 0, 0}, 0};
  if (reading.utf8.empty()) return e;
  std::memcpy(e.bytes, reading.utf8.data(), reading.utf8.size());
  e.sizes = static_cast<unsigned char>(reading.utf8.size() | n << 4 | (reading.character ? 0 : kUnknownEntry));
  return e;
}

std::size_t PairIndex(unsigned char first, unsigned char second) {
  return static_cast<std::size_t>(first << 8 | second);
}

// Writes the UTF-8 of an entry (its fourth byte is written over by what follows; the room allows it).
char* PutEntry(Cp932Utf8Pairs::Entry e, char* out) {
  std::memcpy(out, &e, 4);
  return out + (e.sizes & 0x0F);
}

// The same, counted only when `counts`: otherwise it is written over by what follows.
char* PutEntryIf(Cp932Utf8Pairs::Entry e, char* out, bool counts) {
  std::memcpy(out, &e, 4);
  return out + (counts ? e.sizes & 0x0F : 0);
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kLowBits = 0x0101010101010101u;

// The top bit of each of the eight bytes of `x` that is `b`, and no other bit.
constexpr std::uint64_t BytesEqualTo(std::uint64_t x, unsigned char b) {
  const std::uint64_t y = x ^ (kLowBits * b);  // zero where `x` holds `b`
  constexpr std::uint64_t low7 = ~kHighBits;
  return ~(((y & low7) + low7) | y) & kHighBits;
}

// How many of the eight bytes loaded (in memory order) as `marks` come before the first whose top
// bit is set; `marks` is not 0.
inline std::size_t BytesBeforeFirstMarked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  else return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
}

// Cp932ToUtf8 into a buffer: ASCII eight bytes at a time, other characters from the pair table, and
// whatever the table does not settle (kept characters, codes it lacks, the last byte) by the steps of
// the plain reading.
class Cp932Utf8Writer {
 public:
  Cp932Utf8Writer(std::string_view cp932, KeptCharacters kept, LineEnds ends)
      : text_(cp932),
        bytes_(reinterpret_cast<const unsigned char*>(cp932.data())),
        readKept_(kept == KeptCharacters::Read),
        dropCr_(ends == LineEnds::Lf),
        pairs_(Cp932Utf8Pairs::Get()) {}

  char* Write(char* out) {
    // Locals, so that the writes through `out` do not make the compiler read them again.
    const unsigned char* const begin = bytes_;
    const unsigned char* const end = begin + text_.size();
    const Cp932Utf8Pairs::Entry* const pairs = pairs_.Data();
    const bool dropCr = dropCr_;
    const unsigned char* p = begin;
    // While eight bytes are left, each step reads those at `p` as ASCII, eight at a time, or as four
    // places of double-byte characters.
    while (end - p >= 8) {
      if (*p < 0x80) {
        // Copied whole: the bytes up to the first that is no ASCII or is a CR count, the others are
        // written over by what follows.
        std::uint64_t block;
        std::memcpy(&block, p, 8);
        std::memcpy(out, &block, 8);
        const std::uint64_t stops = (block & kHighBits) | (dropCr ? BytesEqualTo(block, '\r') : 0);
        if (stops == 0) {
          out += 8;
          p += 8;
          continue;
        }
        const std::size_t ascii = BytesBeforeFirstMarked(stops);
        out += ascii;
        p += ascii;
        if (ascii == 0) {  // a CR, left out before an LF
          if (p[1] != '\n') *out++ = '\r';
          ++p;
        }
        continue;
      }
      // The entries of four places are read side by side; those that hold, from the first on, a
      // double-byte character of the table (kPairEntry set) count.
      const Cp932Utf8Pairs::Entry e0 = pairs[PairIndex(p[0], p[1])];
      const Cp932Utf8Pairs::Entry e1 = pairs[PairIndex(p[2], p[3])];
      const Cp932Utf8Pairs::Entry e2 = pairs[PairIndex(p[4], p[5])];
      const Cp932Utf8Pairs::Entry e3 = pairs[PairIndex(p[6], p[7])];
      if ((e0.sizes & e1.sizes & e2.sizes & e3.sizes & kPairEntry) != 0) {
        out = PutEntry(e0, out);
        out = PutEntry(e1, out);
        out = PutEntry(e2, out);
        out = PutEntry(e3, out);
        p += 8;
        continue;
      }
      const unsigned held = (e0.sizes & kPairEntry) >> 5 | (e1.sizes & kPairEntry) >> 4 |
                            (e2.sizes & kPairEntry) >> 3 | (e3.sizes & kPairEntry) >> 2;
      const int count = std::countr_zero(~held);  // 0 to 3
      out = PutEntryIf(e0, out, count > 0);
      out = PutEntryIf(e1, out, count > 1);
      out = PutEntryIf(e2, out, count > 2);
      p += 2 * count;
      if (count == 0) p = OneCharacter(p, out);
    }
    // The last bytes, a character at a time.
    while (p < end) {
      if (*p < 0x80) {
        if (!(dropCr && *p == '\r' && end - p > 1 && p[1] == '\n')) *out++ = static_cast<char>(*p);
        ++p;
      } else {
        p = OneCharacter(p, out);
      }
    }
    return out;
  }

 private:
  // The character other than ASCII at `p`: from the pair table, else by the careful step. Returns
  // where the next character starts.
  const unsigned char* OneCharacter(const unsigned char* p, char*& out) {
    const unsigned char* const end = bytes_ + text_.size();
    if (end - p > 1) {
      const Cp932Utf8Pairs::Entry e = pairs_.Data()[PairIndex(p[0], p[1])];
      if (e.sizes != 0) {
        out = PutEntry(e, out);
        return p + ((e.sizes & kCp932Length) >> 4);
      }
    }
    return bytes_ + CarefulStep(static_cast<std::size_t>(p - bytes_), out);
  }

  // One step of the plain reading at a character other than ASCII: a kept character, a code of the
  // table (one that reads as no character included), or, for a code the table lacks, a run for ICU.
  // Returns where the next character starts.
  std::size_t CarefulStep(std::size_t pos, char*& out) {
    const auto keptAt = [this](std::size_t at) -> std::optional<char32_t> {
      if (!readKept_ || bytes_[at] != charset::kKeptFirstLead) return std::nullopt;
      return KeptCharacterAt(text_.substr(at));
    };
    if (const auto keptChar = keptAt(pos)) {
      scratch_.clear();
      AppendUtf8(*keptChar, scratch_);
      out = Put(scratch_, out, charset::kKeptCharacterSize);
      return pos + charset::kKeptCharacterSize;
    }
    const std::size_t n = charset::sjis_char_length(text_, pos);
    const std::string_view utf8 = Cp932Utf8Table::Get().Of(bytes_ + pos, n).utf8;
    if (!utf8.empty()) {
      out = Put(utf8, out, n);
      return pos + n;
    }
    const std::size_t end = EndOfIcuRun(text_, pos, keptAt);
    scratch_.clear();
    AppendRunThroughIcu(icu_, icuOpened_, text_.substr(pos, end - pos), scratch_);
    out = Put(scratch_, out, end - pos);
    return end;
  }

  // Copies the UTF-8 read from `read` cp932 bytes. cp932 reads as the BMP, one UTF-16 unit from at
  // least one byte, so it never needs more than three bytes for each byte read; were it to, each of
  // those bytes would be shown as unknown rather than overrun the buffer.
  static char* Put(std::string_view utf8, char* out, std::size_t read) {
    if (utf8.size() > 3 * read) {
      for (std::size_t i = 0; i < read; ++i) out = std::copy_n("\xEF\xBF\xBD", 3, out);
      return out;
    }
    return std::copy(utf8.begin(), utf8.end(), out);
  }

  std::string_view text_;
  const unsigned char* bytes_;
  bool readKept_;
  bool dropCr_;
  const Cp932Utf8Pairs pairs_;
  Converter icu_;  // opened when first needed
  bool icuOpened_ = false;
  std::string scratch_;
};

}  // namespace

char* WriteCp932AsUtf8(std::string_view cp932, KeptCharacters kept, LineEnds ends, char* out) {
  return Cp932Utf8Writer(cp932, kept, ends).Write(out);
}

namespace {
Utf8OfCode PairEntryAsUtf8(Cp932Utf8Pairs::Entry e) {
  if ((e.sizes & (kCp932Length | kUnknownEntry)) != kPairEntry) return Utf8OfCode{{0, 0, 0}, 0};
  return Utf8OfCode{{e.bytes[0], e.bytes[1], e.bytes[2]}, static_cast<unsigned char>(e.sizes & 0x0F)};
}
}  // namespace

Utf8OfCode Cp932PairAsUtf8(unsigned char lead, unsigned char trail) {
  return PairEntryAsUtf8(Cp932Utf8Pairs::Get().Data()[PairIndex(lead, trail)]);
}

void Cp932RowAsUtf8(unsigned char lead, Utf8OfCode (&row)[256]) {
  const Cp932Utf8Pairs::Entry* entries = Cp932Utf8Pairs::Get().Data() + PairIndex(lead, 0);
  for (std::size_t trail = 0; trail < 256; ++trail) row[trail] = PairEntryAsUtf8(entries[trail]);
}

std::string Cp932ToUtf8(std::string_view cp932, KeptCharacters kept) {
  std::string out(Cp932AsUtf8Room(cp932.size()), '\0');
  out.resize(static_cast<std::size_t>(WriteCp932AsUtf8(cp932, kept, LineEnds::AsTheyAre, out.data()) - out.data()));
  return out;
}

std::string SubstituteKeptCharacters(std::string_view cp932) {
  // Nearly every text holds no kept character, and then not even the byte that opens one.
  if (cp932.find(static_cast<char>(charset::kKeptFirstLead)) == std::string_view::npos) return std::string(cp932);
  std::string out;
  out.reserve(cp932.size());
  std::size_t copied = 0;  // the text before this is in `out`
  for (std::size_t pos = 0; pos < cp932.size();) {
    const auto b = static_cast<unsigned char>(cp932[pos]);
    if (b == charset::kKeptFirstLead) {
      if (const auto value = charset::ReadKeptCharacter(cp932.substr(pos))) {
        out.append(cp932.substr(copied, pos - copied));
        if (*value >= charset::kJisX0212Base) out += kGeta;
        else if (const char* bytes = Substitute(static_cast<UChar32>(*value))) out.append(bytes, 2);
        pos += charset::kKeptCharacterSize;
        copied = pos;
        continue;
      }
    }
    pos += b < 0x80 ? 1 : charset::sjis_char_length(cp932, pos);
  }
  out.append(cp932.substr(copied));
  return out;
}

std::string Utf8ToCp932Lenient(std::string_view utf8, charset::Unmappable unmappable) {
  auto converted = LenientUtf8ToCp932(utf8, unmappable);
  // Without a working converter, keep what can be kept: the ASCII, with geta for the rest.
  if (!converted) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      if (b < 0x80) out += static_cast<char>(b);
      else if (b >= 0xC0) out += kGeta;
    }
    return out;
  }
  return *converted;
}

}  // namespace unicode

namespace unicode {

std::vector<std::uint64_t> RoundTripBitsFromIcu() {
  Converter cnv = Open("windows-31j");
  if (!cnv) return {};
  std::vector<std::uint64_t> bits(kRoundTripWords, 0);
  USet* set = uset_openEmpty();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_getUnicodeSet(cnv.get(), set, UCNV_ROUNDTRIP_SET, &err);
  const int32_t ranges = U_SUCCESS(err) ? uset_getRangeCount(set) : 0;
  for (int32_t i = 0; i < ranges; ++i) {
    UChar32 first = 0;
    UChar32 last = -1;
    err = U_ZERO_ERROR;
    uset_getItem(set, i, &first, &last, nullptr, 0, &err);
    for (UChar32 c = first; U_SUCCESS(err) && c <= last && c < 0x10000; ++c)
      bits[static_cast<std::size_t>(c) >> 6] |= std::uint64_t{1} << (c & 63);
  }
  uset_close(set);
  if (ranges == 0) bits.clear();
  return bits;
}

std::vector<std::uint16_t> Cp932FormsOfBmpFromIcu(charset::Unmappable unmappable) {
  const std::vector<std::uint64_t> bits = RoundTripBitsFromIcu();
  const RoundTripSet round_trip(bits.empty() ? nullptr : bits.data());
  std::vector<std::uint16_t> forms = Cp932TableFromIcu(round_trip);
  if (forms.empty() || unmappable != charset::Unmappable::Keep) return forms;
  for (UChar32 c = 0x80; c < 0x10000; ++c)
    if (!round_trip.Contains(c) && !U_IS_SURROGATE(c)) forms[static_cast<std::size_t>(c)] = kKeepCharacterForm;
  return forms;
}

std::vector<Cp932Utf8Reading> Cp932Utf8SinglesFromIcu() {
  std::vector<Cp932Utf8Reading> singles, pairs;
  Cp932Utf8ReadingsFromIcu(singles, pairs);
  return singles;
}

std::vector<Cp932Utf8Reading> Cp932Utf8PairsFromIcu() {
  std::vector<Cp932Utf8Reading> singles, pairs;
  Cp932Utf8ReadingsFromIcu(singles, pairs);
  return pairs;
}

// An entry for every pair of bytes, empty when the first is ASCII or the lead byte of kept
// characters; a byte that is no lead byte reads as itself whatever follows it.
std::vector<Cp932Utf8PairEntry> Cp932Utf8PairEntriesFrom(const Cp932Utf8Reading* singles, const Cp932Utf8Reading* pairs) {
  std::vector<Cp932Utf8PairEntry> entries(kCp932Utf8PairEntryCount, Cp932Utf8PairEntry{{0, 0, 0}, 0});
  const Cp932Utf8Table table(singles, pairs);
  for (unsigned first = 0x80; first <= 0xFF; ++first) {
    if (first == charset::kKeptFirstLead) continue;
    Cp932Utf8PairEntry* row = &entries[first << 8];
    const unsigned char code[2] = {static_cast<unsigned char>(first), 0};
    if (!charset::is_sjis_lead(code[0])) {
      std::fill(row, row + 256, MakePairEntry(table.Of(code, 1), 1));
      continue;
    }
    for (unsigned second = 0x40; second <= 0xFC; ++second) {
      const unsigned char pair[2] = {code[0], static_cast<unsigned char>(second)};
      if (charset::is_sjis_trail(pair[1])) row[second] = MakePairEntry(table.Of(pair, 2), 2);
    }
  }
  return entries;
}

#if defined(PLUMEREAD_CP932_TABLES_FROM_ICU)
// The generator's own build: the tables are read from ICU at first use, as the generator then writes
// them. Without ICU's cp932 the edge's tables stay empty, and ICU is asked for every code.
namespace {
struct Cp932Utf8Readings {
  std::vector<Cp932Utf8Reading> singles = Cp932Utf8SinglesFromIcu();
  std::vector<Cp932Utf8Reading> pairs = Cp932Utf8PairsFromIcu();
  Cp932Utf8Readings() {
    singles.resize(256, Cp932Utf8Reading{{0, 0, 0}, 0, false});
    pairs.resize(kCp932Utf8PairCount, Cp932Utf8Reading{{0, 0, 0}, 0, false});
  }
};
const Cp932Utf8Readings& ReadingsFromIcu() {
  static const Cp932Utf8Readings readings;
  return readings;
}
}  // namespace

RoundTripSet RoundTripSet::Get() {
  static const std::vector<std::uint64_t> bits = RoundTripBitsFromIcu();
  return RoundTripSet(bits.empty() ? nullptr : bits.data());
}

const std::uint16_t* Cp932FormsOfBmp(charset::Unmappable unmappable) {
  static const std::vector<std::uint16_t> substituted = Cp932FormsOfBmpFromIcu(charset::Unmappable::Substitute);
  static const std::vector<std::uint16_t> kept = Cp932FormsOfBmpFromIcu(charset::Unmappable::Keep);
  const auto& forms = unmappable == charset::Unmappable::Keep ? kept : substituted;
  return forms.empty() ? nullptr : forms.data();
}

Cp932Utf8Table Cp932Utf8Table::Get() {
  return Cp932Utf8Table(ReadingsFromIcu().singles.data(), ReadingsFromIcu().pairs.data());
}

Cp932Utf8Pairs Cp932Utf8Pairs::Get() {
  static const std::vector<Cp932Utf8PairEntry> entries =
      Cp932Utf8PairEntriesFrom(ReadingsFromIcu().singles.data(), ReadingsFromIcu().pairs.data());
  return Cp932Utf8Pairs(entries.data());
}
#else
RoundTripSet RoundTripSet::Get() { return RoundTripSet(baked::kRoundTripBits); }

const std::uint16_t* Cp932FormsOfBmp(charset::Unmappable unmappable) {
  return unmappable == charset::Unmappable::Keep ? baked::kCp932FormsKept : baked::kCp932FormsSubstituted;
}

Cp932Utf8Table Cp932Utf8Table::Get() { return Cp932Utf8Table(baked::kCp932Utf8Singles, baked::kCp932Utf8Pairs); }

Cp932Utf8Pairs Cp932Utf8Pairs::Get() { return Cp932Utf8Pairs(baked::kCp932Utf8PairEntries); }
#endif

bool DropsCodePointAboveBmp(char32_t c) { return c >= 0x10000 && IsDroppedCodePoint(static_cast<UChar32>(c)); }

bool HasCp932FormOfItsOwn(char32_t c) { return c < 0x80 || RoundTripSet::Get().Contains(static_cast<UChar32>(c)); }

Utf8OfCode Cp932ByteAsUtf8(unsigned char byte) {
  if (byte < 0x80 || charset::is_sjis_lead(byte)) return Utf8OfCode{{0, 0, 0}, 0};
  const Cp932Utf8Pairs::Entry e = Cp932Utf8Pairs::Get().Data()[PairIndex(byte, 0)];
  if ((e.sizes & (kCp932Length | kUnknownEntry)) != 1 << 4) return Utf8OfCode{{0, 0, 0}, 0};
  return Utf8OfCode{{e.bytes[0], e.bytes[1], e.bytes[2]}, static_cast<unsigned char>(e.sizes & 0x0F)};
}

}  // namespace unicode
