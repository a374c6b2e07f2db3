// Writing and reading the font file's component stream.
#include "font_stream.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "font_names.h"

namespace fontfile {
namespace {

// Turns a FontState into a binary stream of named, typed entries and back. The writer only appends
// to a string, choosing the shortest tag that holds each integer; the reader only moves forward,
// and its reads give nullopt when the bytes run out. An entry is a length-prefixed name followed
// by a tagged value, and an empty name closes the list. ReadFontStream reads a value completely
// before ApplyEntry looks for the field it belongs to. Reading is more lenient than writing:
// entries may come in any order, and Font.Size is accepted though it is never written.
enum Tag : unsigned char {
  kTagEnd = 0x00,
  kTagInt8 = 0x02,
  kTagInt16 = 0x03,
  kTagInt32 = 0x04,
  kTagString = 0x06,
  kTagIdent = 0x07,
  kTagSet = 0x0B,
  kTagLongString = 0x0C,
};

constexpr std::string_view kSignature = "TPF0";
constexpr std::string_view kClassName = "TFontDialog";
constexpr std::string_view kComponentName = "FontDialog1";
constexpr unsigned char kPrefixMark = 0xF0;   // a prefix byte has these bits set
constexpr unsigned char kChildPosFlag = 0x02;  // the prefix is followed by an integer

// The order is shared with the flags arrays in ApplyEntry and WriteFontStream: bold, italic,
// underline, strikeout. Changing it here alone would swap styles.
constexpr std::string_view kStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// ---- writing ----

class StreamWriter {
 public:
  void Raw(std::string_view bytes) { out_ += bytes; }
  void Byte(unsigned char b) { out_ += static_cast<char>(b); }
  void ShortString(std::string_view s) {
    // Names and identifiers are short by construction; a longer text would not fit its length byte.
    if (s.size() > 255) s = s.substr(0, 255);
    Byte(static_cast<unsigned char>(s.size()));
    Raw(s);
  }
  void Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first, so 0x80000008 is stored as 08 00 00 80. The shift works on the unsigned
    // copy, which keeps negative numbers well defined.
    for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<unsigned char>(u >> shift));
  }
  void Integer(std::int32_t v) {
    // The narrowest of three sizes is used, and the tag tells the reader which: -12 becomes 02 F4,
    // and 300 becomes 03 2C 01.
    if (v >= -128 && v <= 127) {
      Byte(kTagInt8);
      Byte(static_cast<unsigned char>(static_cast<std::int8_t>(v)));
    } else if (v >= -32768 && v <= 32767) {
      Byte(kTagInt16);
      const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
      Byte(static_cast<unsigned char>(u));
      Byte(static_cast<unsigned char>(u >> 8));
    } else {
      Byte(kTagInt32);
      Int32(v);
    }
  }
  void String(std::string_view s) {
    // A text of 255 bytes still fits the one-byte length. From 256 on the four-byte form is used,
    // so a long face name is not cut as ShortString would cut it.
    if (s.size() <= 255) {
      Byte(kTagString);
      ShortString(s);
    } else {
      Byte(kTagLongString);
      Int32(static_cast<std::int32_t>(s.size()));
      Raw(s);
    }
  }
  void Ident(std::string_view name) {
    Byte(kTagIdent);
    ShortString(name);
  }
  // A named value when there is one, else the number.
  void NamedOrInteger(std::optional<std::string_view> name, std::int32_t value) {
    if (name) {
      Ident(*name);
    } else {
      Integer(value);
    }
  }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

// ---- reading ----

struct Value {
  // The tag decides which of the fields below is filled; the others keep their empty defaults.
  unsigned char tag = kTagEnd;
  std::int64_t integer = 0;
  std::string text;                  // string or identifier
  std::vector<std::string> members;  // set
  bool IsInteger() const { return tag == kTagInt8 || tag == kTagInt16 || tag == kTagInt32; }
  bool IsString() const { return tag == kTagString || tag == kTagLongString; }
};

class StreamReader {
 public:
  explicit StreamReader(std::string_view data) : data_(data) {}

  std::optional<unsigned char> Peek() const {
    if (pos_ >= data_.size()) return std::nullopt;
    return static_cast<unsigned char>(data_[pos_]);
  }
  std::optional<unsigned char> Byte() {
    auto b = Peek();
    if (b) ++pos_;
    return b;
  }
  std::optional<std::string_view> Take(std::size_t n) {
    // Compares with what is left instead of adding n to pos_, so a huge length cannot overflow.
    // pos_ never passes the end, so the subtraction cannot wrap. A failed call leaves the position
    // unchanged.
    if (n > data_.size() - pos_) return std::nullopt;
    // The result is a view into the caller's buffer, not a copy, so that buffer must outlive it.
    std::string_view s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::optional<std::int64_t> LittleEndian(std::size_t n) {
    const auto bytes = Take(n);
    if (!bytes) return std::nullopt;
    std::uint32_t u = 0;
    // Each byte passes through unsigned char first; a signed char of 0x80 or more would otherwise
    // set all the higher bits too.
    for (std::size_t i = 0; i < n; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[i])) << (8 * i);
    // The narrow casts restore the sign: the single byte F4 is 244 in u and comes back as -12.
    // Only sizes 1, 2 and 4 are meant to be passed.
    if (n == 1) return static_cast<std::int8_t>(u);
    if (n == 2) return static_cast<std::int16_t>(u);
    return static_cast<std::int32_t>(u);
  }
  std::optional<std::string_view> ShortString() {
    const auto length = Byte();
    if (!length) return std::nullopt;
    // A zero length yields an empty view, not nullopt. Callers rely on that difference to tell the
    // end of a list from the end of the data.
    return Take(*length);
  }
  // Consumes the tag and everything that belongs to it. After a failure the position may be in the
  // middle of a value, so reading cannot be resumed; ReadFontStream gives up at once.
  std::optional<Value> ReadValue() {
    const auto tag = Byte();
    if (!tag) return std::nullopt;
    Value v;
    v.tag = *tag;
    switch (*tag) {
      case kTagInt8:
      case kTagInt16:
      case kTagInt32: {
        const std::size_t size = *tag == kTagInt8 ? 1 : (*tag == kTagInt16 ? 2 : 4);
        const auto n = LittleEndian(size);
        if (!n) return std::nullopt;
        v.integer = *n;
        return v;
      }
      case kTagString:
      case kTagIdent: {
        const auto s = ShortString();
        if (!s) return std::nullopt;
        v.text = std::string(*s);
        return v;
      }
      case kTagLongString: {
        const auto length = LittleEndian(4);
        if (!length || *length < 0) return std::nullopt;
        const auto s = Take(static_cast<std::size_t>(*length));  // fails when the stream is shorter
        if (!s) return std::nullopt;
        v.text = std::string(*s);
        return v;
      }
      case kTagSet:
        // A set carries no count and ends with an empty member name. Each pass consumes at least
        // one byte, so the loop also ends on data that lacks this terminator.
        for (;;) {
          const auto member = ShortString();
          if (!member) return std::nullopt;
          if (member->empty()) return v;
          v.members.emplace_back(*member);
        }
      default:
        return std::nullopt;  // a kind no entry of the dialog takes
    }
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

std::optional<std::int32_t> AsInt32(const Value& v) {
  if (!v.IsInteger()) return std::nullopt;
  return static_cast<std::int32_t>(v.integer);
}

// An identifier from `lookup`, or a plain integer.
template <typename Lookup>
std::optional<std::int32_t> NamedOrInteger(const Value& v, Lookup lookup) {
  // An identifier the table does not know gives nullopt and makes the entry fail; it is not tried
  // as a number.
  if (v.tag == kTagIdent) return lookup(v.text);
  return AsInt32(v);
}

// Points given by an older form of the file are turned into a height at 96 pixels per inch,
// rounded half away from zero.
std::int32_t HeightFromPoints(std::int32_t points) {
  // Widened to 64 bits so that multiplying by 96 cannot overflow. Adding 36, half of 72, does the
  // rounding: 11 points give (1056 + 36) / 72 = 15, returned as -15. The sign is reversed because
  // a negative height means character height.
  const std::int64_t scaled = static_cast<std::int64_t>(points) * 96;
  const std::int64_t magnitude = ((scaled < 0 ? -scaled : scaled) + 36) / 72;
  return static_cast<std::int32_t>(scaled < 0 ? magnitude : -magnitude);
}

// Applies one entry; false when the dialog has no such entry or the value is of the wrong kind.
bool ApplyEntry(std::string_view name, const Value& v, FontState& state) {
  auto is = [&](std::string_view n) { return SameIdentifier(name, n); };
  if (is("Font.Charset")) {
    const auto charset = NamedOrInteger(v, CharsetValue);
    if (!charset) return false;
    // For example, 384 becomes 128 and -1 becomes 255.
    state.charset = *charset & 0xFF;  // a character set is one byte wide
    return true;
  }
  if (is("Font.Color")) {
    const auto color = NamedOrInteger(v, ColorValue);
    if (!color) return false;
    state.color = *color;
    return true;
  }
  if (is("Font.Height") || is("Font.Size")) {
    const auto n = AsInt32(v);
    if (!n) return false;
    // Both entries set the same field, so when a stream holds both, the later one wins.
    state.height = is("Font.Height") ? *n : HeightFromPoints(*n);
    return true;
  }
  if (is("Font.Name")) {
    if (!v.IsString()) return false;
    state.name = v.text;
    return true;
  }
  if (is("Font.Pitch")) {
    if (v.tag != kTagIdent) return false;
    if (SameIdentifier(v.text, "fpDefault")) {
      state.pitch = FontPitch::Default;
    } else if (SameIdentifier(v.text, "fpVariable")) {
      state.pitch = FontPitch::Variable;
    } else if (SameIdentifier(v.text, "fpFixed")) {
      state.pitch = FontPitch::Fixed;
    } else {
      return false;
    }
    return true;
  }
  if (is("Font.Style")) {
    if (v.tag != kTagSet) return false;
    // Collected locally and copied only after every member is known, so an unknown style leaves
    // the state's four flags alone. Styles missing from the set are switched off, and a repeated
    // one does no harm.
    bool flags[4] = {false, false, false, false};
    for (const std::string& member : v.members) {
      bool known = false;
      for (int i = 0; i < 4; ++i) {
        if (SameIdentifier(member, kStyleNames[i])) flags[i] = known = true;
      }
      if (!known) return false;
    }
    state.bold = flags[0];
    state.italic = flags[1];
    state.underline = flags[2];
    state.strikeOut = flags[3];
    return true;
  }
  // The remaining entries are plain integers that differ only in the field they set; any other
  // name ends up as a null pointer and is refused.
  std::int32_t* target = is("MinFontSize")   ? &state.minFontSize
                         : is("MaxFontSize") ? &state.maxFontSize
                         : is("Left")        ? &state.left
                         : is("Top")         ? &state.top
                                             : nullptr;
  if (target == nullptr) return false;
  const auto n = AsInt32(v);
  if (!n) return false;
  *target = *n;
  return true;
}

}  // namespace

std::string WriteFontStream(const FontState& s) {
  StreamWriter w;
  w.Raw(kSignature);
  w.ShortString(kClassName);
  w.ShortString(kComponentName);

  w.ShortString("Font.Charset");
  // 128 is written as the identifier SHIFTJIS_CHARSET, while a number without a name, such as 5,
  // is written as the integer 02 05.
  w.NamedOrInteger(CharsetName(s.charset), s.charset);
  w.ShortString("Font.Color");
  w.NamedOrInteger(ColorName(s.color), s.color);
  w.ShortString("Font.Height");
  w.Integer(s.height);
  if (!s.name.empty()) {
    w.ShortString("Font.Name");
    w.String(s.name);
  }
  if (s.pitch != FontPitch::Default) {
    w.ShortString("Font.Pitch");
    w.Ident(s.pitch == FontPitch::Fixed ? "fpFixed" : "fpVariable");
  }
  w.ShortString("Font.Style");
  w.Byte(kTagSet);
  const bool flags[4] = {s.bold, s.italic, s.underline, s.strikeOut};
  for (int i = 0; i < 4; ++i) {
    if (flags[i]) w.ShortString(kStyleNames[i]);
  }
  // Read back as the empty member name that closes the set. Without it the reader would take
  // MinFontSize for a style. With no style on, the value is just 0B 00.
  w.Byte(kTagEnd);
  w.ShortString("MinFontSize");
  w.Integer(s.minFontSize);
  w.ShortString("MaxFontSize");
  w.Integer(s.maxFontSize);
  if (s.left != 0) {
    w.ShortString("Left");
    w.Integer(s.left);
  }
  if (s.top != 0) {
    w.ShortString("Top");
    w.Integer(s.top);
  }
  w.Byte(kTagEnd);  // end of the entries
  w.Byte(kTagEnd);  // end of the (empty) list of owned components
  return w.Bytes();
}

bool ReadFontStream(std::string_view stream, FontState& state) {
  StreamReader r(stream);
  const auto signature = r.Take(kSignature.size());
  if (!signature || *signature != kSignature) return false;

  // The byte here is either a prefix or the length of the class name, so it is only peeked at. The
  // writer puts 0x0B here, the length of TFontDialog, which lacks the high bits and is left for
  // ShortString. A prefix of F2 has the position flag set, and its integer is read only to step
  // over it.
  if (const auto prefix = r.Peek(); prefix && (*prefix & kPrefixMark) == kPrefixMark) {
    r.Byte();
    if (*prefix & kChildPosFlag) {
      const auto position = r.ReadValue();
      if (!position || !position->IsInteger()) return false;
    }
  }
  if (!r.ShortString() || !r.ShortString()) return false;  // class and component name, not checked

  // The state is not reset first, so a field without an entry keeps the value the caller gave it.
  for (;;) {
    const auto name = r.ShortString();
    if (!name) return false;
    if (name->empty()) break;
    const auto value = r.ReadValue();
    if (!value || !ApplyEntry(*name, *value, state)) return false;
  }
  const auto children = r.Byte();
  return children && *children == kTagEnd;
}

}  // namespace fontfile
