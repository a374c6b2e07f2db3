// UTF-7 to cp932, fed in pieces.
#include "charset/utf7_converter.h"

#include <algorithm>
#include <array>

#include "charset/cp932_form.h"
#include "charset/unicode_conversion.h"

namespace charset {

namespace {

// What an ASCII byte is to UTF-7: a base64 digit (its value), or one of these.
constexpr int kDirect = -1;  // stands for itself in direct mode, and closes a run (then stands too)
constexpr int kMinus = -2;   // closes a run and goes
constexpr int kLoose = -3;   // outside RFC 2152's sets ("~", "\", DEL, control codes but TAB, CR, LF)

constexpr std::array<signed char, 128> MakeClasses() {
  std::array<signed char, 128> classes{};
  for (int b = 0; b < 128; ++b) {
    signed char c = kDirect;
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') c = kLoose;
    if (b == '\\' || b == '~' || b == 0x7F) c = kLoose;
    if (b >= 'A' && b <= 'Z') c = static_cast<signed char>(b - 'A');
    if (b >= 'a' && b <= 'z') c = static_cast<signed char>(b - 'a' + 26);
    if (b >= '0' && b <= '9') c = static_cast<signed char>(b - '0' + 52);
    if (b == '+') c = 62;
    if (b == '/') c = 63;
    if (b == '-') c = kMinus;
    classes[static_cast<std::size_t>(b)] = c;
  }
  return classes;
}
constexpr std::array<signed char, 128> kClasses = MakeClasses();

constexpr std::uint32_t kReplacement = 0xFFFD;  // what a lone surrogate reads as

constexpr bool IsLead(std::uint16_t u) { return (u & 0xFC00) == 0xD800; }
constexpr bool IsTrail(std::uint16_t u) { return (u & 0xFC00) == 0xDC00; }

}  // namespace

Utf7ToCp932Converter::Utf7ToCp932Converter(Unmappable unmappable, Breaks breaks)
    : forms_(unicode::Cp932FormsOfBmp(unmappable)),
      keep_(unmappable == Unmappable::Keep),
      foldBreaks_(breaks == Breaks::CrLf) {}

char* Utf7ToCp932Converter::Character(std::uint32_t cp, char* out) {
  if (ended_) return out;
  if (cp == 0) {
    ended_ = true;
    return out;
  }
  if (cp >= 0x80) {
    char* const start = out;
    out = PutCp932Form(forms_, keep_, cp, atStart_, out);
    if (out != start) {
      atStart_ = false;
      afterCr_ = false;  // a character dropped leaves a CR and an LF around it next to each other
    }
    return out;
  }
  atStart_ = false;
  if (foldBreaks_ && (cp == '\r' || cp == '\n')) {
    const bool swallowed = cp == '\n' && afterCr_;
    afterCr_ = cp == '\r';
    if (swallowed) return out;
    *out++ = '\r';
    *out++ = '\n';
    return out;
  }
  afterCr_ = false;
  *out++ = static_cast<char>(cp);
  return out;
}

char* Utf7ToCp932Converter::Unit(std::uint16_t u, char* out) {
  if (lead_ != 0) {
    const std::uint16_t lead = lead_;
    lead_ = 0;
    if (IsTrail(u)) return Character(0x10000 + ((static_cast<std::uint32_t>(lead) - 0xD800) << 10) + (u - 0xDC00u), out);
    out = Character(kReplacement, out);
  }
  if (IsLead(u)) {
    lead_ = u;
    return out;
  }
  return Character(IsTrail(u) ? kReplacement : u, out);
}

char* Utf7ToCp932Converter::Direct(unsigned char b, char* out) {
  if (b >= 0x80) return Fail(out);
  if (b == '+') {
    inRun_ = true;
    run_ = Run{};
    run_.opened = true;
    return out;
  }
  return Unit(b, out);
}

char* Utf7ToCp932Converter::Byte(unsigned char b, char* out) {
  if (!inRun_) return Direct(b, out);
  const int cls = b < 0x80 ? kClasses[b] : kLoose;
  if (cls >= 0) {
    std::uint16_t unit = 0;
    return run_.Take(static_cast<std::uint32_t>(cls), unit) ? Unit(unit, out) : out;
  }
  inRun_ = false;
  if (run_.opened) {
    // "+-" is a plus sign; a "+" and any other byte that is no digit stands for itself.
    out = Unit('+', out);
    return cls == kMinus ? out : Direct(b, out);
  }
  if (run_.bits != 0) return Fail(out);  // a code unit cut short
  if (cls == kMinus) return out;
  if (cls == kLoose) {
    // Such a byte stands for itself only where no digit of a unit in the making comes before it.
    if (run_.unitDigits != 0 || b >= 0x80) return Fail(out);
    return Unit(b, out);
  }
  return Direct(b, out);
}

char* Utf7ToCp932Converter::Convert(const char* text, std::size_t n, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const e = s + n;
  const std::uint16_t* const forms = forms_;
  while (s < e && !failed_) {
    if (inRun_ && !ended_) {
      // The digits of a run, in locals (the output bytes could otherwise alias the members): a
      // character with a double-byte code of its own (or a best fit, or geta) is written here, any
      // other unit below.
      Run run = run_;
      bool wrote = false;
      while (s < e && *s < 0x80 && kClasses[*s] >= 0) {
        std::uint16_t unit = 0;
        if (!run.Take(static_cast<std::uint32_t>(kClasses[*s++]), unit)) continue;
        const std::uint16_t code = unit >= 0x80 ? forms[unit] : 0;
        if (lead_ == 0 && code >= 0x100 && code != unicode::kKeepCharacterForm) {
          out[0] = static_cast<char>(code >> 8);
          out[1] = static_cast<char>(code & 0xFF);
          out += 2;
          wrote = true;
          continue;
        }
        if (wrote) {
          atStart_ = false;
          afterCr_ = false;
          wrote = false;
        }
        run_ = run;
        out = Unit(unit, out);
        if (ended_) break;
      }
      run_ = run;
      if (wrote) {
        atStart_ = false;
        afterCr_ = false;
      }
      if (s == e || ended_) continue;
      out = Byte(*s++, out);  // the byte that closes the run
      continue;
    }
    // Direct ASCII that stands for itself and is no line break, a run at a time.
    if (!inRun_ && lead_ == 0 && !ended_) {
      const unsigned char* a = s;
      while (a < e && *a < 0x80 && *a != '+' && *a != '\r' && *a != '\n' && *a != 0) ++a;
      if (a != s) {
        atStart_ = false;
        afterCr_ = false;
        for (; s < a; ++s) *out++ = static_cast<char>(*s);
        continue;
      }
    }
    out = Byte(*s++, out);
  }
  return out;
}

char* Utf7ToCp932Converter::Finish(char* out) {
  if (failed_) return out;
  if (inRun_) {
    inRun_ = false;
    if (run_.bits != 0) return Fail(out);  // the text ends inside a code unit
    if (run_.opened) out = Unit('+', out);  // a "+" that ends the text
  }
  if (lead_ != 0) {
    lead_ = 0;
    out = Character(kReplacement, out);
  }
  return out;
}

std::optional<std::string> ConvertUtf7(std::string_view utf7, Unmappable unmappable) {
  Utf7ToCp932Converter converter(unmappable, Utf7ToCp932Converter::Breaks::AsTheyAre);
  if (!converter.Ready()) return std::nullopt;
  // A piece at a time, so that the room a piece may need is not asked for the whole text at once.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string out;
  out.reserve(utf7.size() + 1);
  for (std::size_t done = 0;; done += kPiece) {
    const std::size_t n = std::min(kPiece, utf7.size() - std::min(done, utf7.size()));
    const std::size_t used = out.size();
    out.resize(used + Utf7ToCp932Converter::RoomFor(n));
    char* const start = out.data() + used;
    const char* const end = n > 0 ? converter.Convert(utf7.data() + done, n, start) : converter.Finish(start);
    out.resize(used + static_cast<std::size_t>(end - start));
    if (converter.Failed()) return std::nullopt;
    if (n == 0) return out;
  }
}

}  // namespace charset
