// A text body decoded in one pass from the source into the result.
//
// The decoded text D of a base64 or quoted-printable body is the lines' pieces one after the other,
// where a base64 line "." first trims what came before it and then adds CR LF "." CR LF. The body is
// D trimmed on the right (T), converted by its charset. What the conversion does depends on the whole
// of T: UTF-8 anywhere invalid leaves T unconverted, ESC $ B anywhere reads T as ISO-2022-JP, a text of
// at most two bytes may not convert at all. So the lines are decoded twice: the first pass only learns
// these facts (and T's length), the second writes, converting as it goes. The rare bodies whose
// conversion the facts do not settle (UTF-7, an ESC byte under a converting charset, tiny texts, a "."
// line that trims a long run) are decoded the plain way, as a whole text.
#include "mime/body_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "codec/base64_lines.h"
#include "charset/character_code.h"
#include "charset/euc_jp_converter.h"
#include "charset/iso2022jp_converter.h"
#include "codec/transfer_decoding.h"
#include "charset/utf8_converter.h"
#include "text/text_operations.h"

namespace mime {

namespace {

using text::Line;
using text::LineCursor;
using text::SourceText;

constexpr unsigned char kEsc = 0x1B;
constexpr std::string_view kEscDollarB = "\x1b$B";
constexpr std::string_view kDotBlock = "\r\n.\r\n";

// Decoded bytes gathered before they are passed on.
constexpr std::size_t kBatch = 32 * 1024;
// A long line is decoded a slice at a time (base64 slices: a multiple of four characters).
constexpr std::size_t kSlice = 16 * 1024;
// A "." line may trim at most this much when the body streams; more is left to the plain way.
constexpr std::size_t kMaxHeldBlanks = 64 * 1024;
// Progress is told after about this much of the source.
constexpr std::size_t kProgressStep = 4 * 1024 * 1024;

constexpr bool IsBlank(unsigned char b) { return b <= 0x20; }

// Position after the last byte of [s, s + n) that is not blank, or 0.
std::size_t NonBlankEnd(const unsigned char* s, std::size_t n) {
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return n;
}

// Tells progress at every step of the source while one pass walks [from, to), as the fraction of the
// first or second half of that walk.
class PassProgress {
 public:
  PassProgress(const BodyProgress& progress, std::size_t from, std::size_t to, int pass)
      : progress_(progress), from_(from), span_(to > from ? to - from : 0), pass_(pass), next_(from + kProgressStep) {}

  void At(std::size_t position) {
    if (position < next_ || progress_.options == nullptr) return;
    next_ = position + kProgressStep;
    const std::size_t walked = std::min(position - from_, span_);
    ReportProgress(*progress_.options, from_ + (static_cast<std::size_t>(pass_) * span_ + walked) / 2, progress_.total);
  }

 private:
  const BodyProgress& progress_;
  std::size_t from_, span_;
  int pass_;
  std::size_t next_;
};

// ---- The decoded text of base64 and quoted-printable lines ----

// Decodes the lines [from, to) into `receiver`: Bytes(data, n) for decoded bytes in order (gathered
// into batches) and Dot() for a base64 "." line.
template <typename Receiver>
void DecodeLines(const SourceText& source, std::size_t from, std::size_t to, TransferEncoding encoding,
                 std::vector<unsigned char>& batch, PassProgress& progress, Receiver& receiver) {
  batch.resize(kBatch + kSlice + 8);
  unsigned char* const begin = batch.data();
  unsigned char* used = begin;
  auto flush = [&] {
    if (used != begin) receiver.Bytes(begin, static_cast<std::size_t>(used - begin));
    used = begin;
  };
  auto room = [&](std::size_t n) {
    if (static_cast<std::size_t>(batch.data() + batch.size() - used) < n) flush();
  };
  // Appends what a decoder wrote at `start`..`end`, cut at its first zero byte; true when cut.
  auto keep = [&](unsigned char* start, unsigned char* end) {
    const void* zero = std::memchr(start, 0, static_cast<std::size_t>(end - start));
    used = zero != nullptr ? static_cast<unsigned char*>(const_cast<void*>(zero)) : end;
    if (static_cast<std::size_t>(used - begin) >= kBatch) flush();
    return zero != nullptr;
  };

  // Base64: each line decodes by itself, with the characters the line before kept back (a line cut
  // inside a group) in front of it; its piece ends at its first zero byte.
  codec::Base64LineJoiner joiner;
  auto decodeBase64 = [&](const codec::Base64LineJoiner::Now& now) {
    if (!now.head.empty()) {
      room(codec::base64_group_bytes(now.head.size()));
      const std::size_t kept = codec::decode_base64_groups_to_zero(now.head, used);
      used += kept;
      if (kept < codec::base64_group_bytes(now.head.size())) return;  // cut at a zero byte
    }
    for (std::size_t pos = 0; pos < now.rest.size(); pos += kSlice) {
      const std::string_view slice = now.rest.substr(pos, kSlice);
      room(codec::base64_group_bytes(slice.size()));
      const std::size_t whole = codec::base64_group_bytes(slice.size());
      const std::size_t kept = codec::decode_base64_groups_to_zero(slice, used);
      used += kept;
      if (static_cast<std::size_t>(used - begin) >= kBatch) flush();
      if (kept < whole) break;  // cut at a zero byte
    }
  };
  auto decodeKeptBack = [&] {
    if (joiner.Holding()) decodeBase64({{}, joiner.Release()});
  };

  LineCursor cursor(source, from, to);
  Line line;
  while (cursor.Next(line)) {
    progress.At(line.start);
    if (encoding == TransferEncoding::Base64) {
      if (line.text == ".") {
        decodeKeptBack();
        flush();
        receiver.Dot();
        continue;
      }
      if (line.text.empty()) continue;
      decodeBase64(joiner.Take(text::Trim(line.text)));
      continue;
    }
    // Quoted-printable: each line is decoded with its CR LF, so that "=" at its end joins the next.
    if (line.text.empty()) {
      room(2);
      *used++ = '\r';
      *used++ = '\n';
      continue;
    }
    const std::string_view whole = line.EndsWithCrLfInMemory() ? line.WithCrLf() : line.text;
    const char* s = whole.data();
    const char* const e = s + whole.size();
    bool cut = false;
    while (s < e && !cut) {
      const char* sliceEnd = e - s > static_cast<std::ptrdiff_t>(kSlice) ? s + kSlice : e;
      room(static_cast<std::size_t>(sliceEnd - s));
      unsigned char* start = used;
      unsigned char* o = used;
      const char* before = s;
      codec::decode_quoted_printable_run(s, sliceEnd, o);
      cut = keep(start, o);
      if (s == before || (s < sliceEnd && sliceEnd == e)) break;  // an escape waits for bytes past the end
    }
    if (cut || line.EndsWithCrLfInMemory()) continue;
    // The line's CR LF is not in memory: the rest of the line (at most an escape cut short) is decoded
    // with it from a copy.
    char tail[4];
    const auto rest = static_cast<std::size_t>(e - s);
    std::memcpy(tail, s, rest);
    tail[rest] = '\r';
    tail[rest + 1] = '\n';
    room(rest + 2);
    unsigned char* start = used;
    keep(start, start + codec::decode_quoted_printable_bytes(std::string_view(tail, rest + 2), start));
  }
  decodeKeptBack();
  // The lines come to the whole-text decoding each followed by CR LF, which reads one more, empty line
  // after them: CR LF more in quoted-printable.
  if (encoding == TransferEncoding::QuotedPrintable) {
    room(2);
    *used++ = '\r';
    *used++ = '\n';
  }
  flush();
}

// ---- First pass: the facts of the decoded text ----

// Whether no run of a text, fed in pieces, goes on for longer than a quarter of the longest run the
// cp932 edge holds back without a byte below 40 (each of which comes out as a byte the edge may cut
// after): then, whatever form its characters take (at most three bytes of cp932 for each byte), the
// edge never cuts a run of it for its length, and reads the UTF-8 form and the cp932 form alike.
class RunLengthCheck {
 public:
  void Feed(const unsigned char* s, std::size_t n) {
    const std::size_t from = at_, to = at_ + n;
    at_ = to;
    while (short_ && n > 0) {
      // The next such byte must come at or before `limit`: looked for from there back.
      const std::size_t limit = afterLast_ + kLongest;
      const std::size_t high = std::min(limit, to - 1);
      const std::size_t low = std::max(afterLast_, from);
      std::size_t k = high + 1;
      while (k > low && s[k - 1 - from] >= 0x40) --k;
      if (k > low) afterLast_ = k;
      else if (limit < to) short_ = false;
      if (limit >= to - 1) return;
    }
  }
  bool Short() const { return short_ && at_ - afterLast_ <= kLongest; }

 private:
  static constexpr std::size_t kLongest = unicode::kLongestHeldCp932Run / 4;
  std::size_t at_ = 0;         // bytes fed
  std::size_t afterLast_ = 0;  // just after the last byte below 40 found
  bool short_ = true;
};

struct Facts {
  bool empty = true;             // D has no bytes
  std::size_t length = 0;        // bytes of D
  std::size_t trimmedLength = 0; // bytes of T
  std::size_t longestTrim = 0;   // the most a "." line trimmed
  bool hasDots = false;
  bool hasEsc = false;
  bool hasEscDollarB = false;
  charset::Utf8Validator utf8;
  bool checkUtf8 = false;
  // Whether an ESC settles the UTF-8 question (the text is then not read as UTF-8 unless forced), so
  // that the check stops there: an ISO-2022-JP body is not read through for it.
  bool utf8EndsAtEsc = false;
  std::size_t multiByte = 0;     // UTF-8 lead bytes (C0-FF) seen, counted up to two
  RunLengthCheck runs;           // whether D's runs are short enough for the UTF-8 form
};

// Counts the bytes from C0 on (the lead bytes of UTF-8's multi-byte sequences) into `count`, up to two.
void CountLeadBytes(const unsigned char* s, std::size_t n, std::size_t& count) {
  std::size_t i = 0;
  while (i < n && count < 2) {
    std::uint64_t word;
    if (n - i >= 8 && (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080ULL) == 0)) {
      i += 8;  // eight ASCII bytes
      continue;
    }
    if (s[i++] >= 0xC0) ++count;
  }
}

class FactsReceiver {
 public:
  explicit FactsReceiver(Facts& facts) : f_(facts) {}

  void Bytes(const unsigned char* s, std::size_t n) {
    if (n == 0) return;
    f_.empty = false;
    if (const std::size_t end = NonBlankEnd(s, n); end > 0) f_.trimmedLength = f_.length + end;
    f_.length += n;
    f_.runs.Feed(s, n);
    if (!f_.hasEsc && std::memchr(s, kEsc, n) != nullptr) f_.hasEsc = true;
    if (f_.checkUtf8 && !(f_.hasEsc && f_.utf8EndsAtEsc)) {
      f_.utf8.Feed(s, n);
      if (f_.multiByte < 2) CountLeadBytes(s, n, f_.multiByte);
    }
    if (f_.hasEsc && !f_.hasEscDollarB) FindEscDollarB(s, n);
    last_[0] = n >= 2 ? s[n - 2] : last_[1];
    last_[1] = s[n - 1];
  }

  void Dot() {
    f_.hasDots = true;
    f_.longestTrim = std::max(f_.longestTrim, f_.length - f_.trimmedLength);
    f_.length = f_.trimmedLength;
    Bytes(reinterpret_cast<const unsigned char*>(kDotBlock.data()), kDotBlock.size());
  }

 private:
  // ESC $ B in these bytes or across the end of the last ones.
  void FindEscDollarB(const unsigned char* s, std::size_t n) {
    const std::string_view here(reinterpret_cast<const char*>(s), n);
    if (here.find(kEscDollarB) != std::string_view::npos ||
        (last_[1] == kEsc && here.substr(0, 2) == "$B") || (last_[0] == kEsc && last_[1] == '$' && here[0] == 'B'))
      f_.hasEscDollarB = true;
  }

  Facts& f_;
  unsigned char last_[2] = {0, 0};
};

// The facts of the lines + CR LF text of [from, end) of the source's bytes, read straight from them:
// a line break of any kind is blank and is read as a line break by every converter.
Facts RawFacts(std::string_view bytes, std::size_t from, std::size_t end, bool checkUtf8, bool utf8EndsAtEsc) {
  Facts f;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data()) + from;
  const std::size_t n = end - from;
  f.empty = false;
  f.trimmedLength = NonBlankEnd(s, n);
  f.length = n;
  const std::string_view t(reinterpret_cast<const char*>(s), f.trimmedLength);
  f.hasEsc = t.find(static_cast<char>(kEsc)) != std::string_view::npos;
  f.hasEscDollarB = f.hasEsc && t.find(kEscDollarB) != std::string_view::npos;
  f.runs.Feed(s, f.trimmedLength);
  if (checkUtf8 && !(f.hasEsc && utf8EndsAtEsc)) {
    f.checkUtf8 = true;
    f.utf8.Feed(s, f.trimmedLength);
    f.utf8.Finish();
    CountLeadBytes(s, f.trimmedLength, f.multiByte);
  }
  return f;
}

// ---- Second pass: the converters and the trimmed text ----

// How T converts: by the converter of a code, or copied as it is (nullopt).
using Conversion = std::optional<charset::CharacterCode>;

// Takes T's bytes in pieces and writes them converted, every line break as CR LF.
class ConvertingWriter {
 public:
  // `utf8InTwoForms`: a UTF-8 text may be written in two forms (UsesTwoForms).
  ConvertingWriter(Conversion conversion, TextStream& out, charset::Unmappable unmappable, bool utf8InTwoForms)
      : out_(out),
        twoForms_(out.TakesUtf8() && (conversion == charset::CharacterCode::Iso2022Jp ||
                                      (conversion == charset::CharacterCode::Utf8 && utf8InTwoForms))) {
    constexpr charset::LineBreaks kCrLf = charset::LineBreaks::CrLf;
    if (!conversion) return;
    switch (*conversion) {
      case charset::CharacterCode::Iso2022Jp: converter_.emplace<charset::Iso2022JpConverter>(unmappable, kCrLf); break;
      case charset::CharacterCode::EucJp: converter_.emplace<charset::EucJpConverter>(unmappable, kCrLf); break;
      case charset::CharacterCode::Utf8: converter_.emplace<charset::Utf8ToCp932Converter>(unmappable, charset::Utf8ToCp932Converter::Breaks::CrLf); break;
      default: break;  // chosen only for the codes above
    }
  }

  void Write(const unsigned char* s, std::size_t n) {
    std::visit(
        [&](auto& converter) {
          using Converter = std::decay_t<decltype(converter)>;
          if constexpr (std::is_same_v<Converter, std::monostate>) {
            out_.Write(std::string_view(reinterpret_cast<const char*>(s), n));
          } else if constexpr (std::is_same_v<Converter, charset::Iso2022JpConverter> ||
                               std::is_same_v<Converter, charset::Utf8ToCp932Converter>) {
            if (twoForms_) WriteInTwoForms(converter, s, n);
            else WriteInPieces(converter, s, n);
          } else {
            WriteInPieces(converter, s, n);
          }
        },
        converter_);
  }

  void Finish() {
    std::visit(
        [&](auto& converter) {
          using Converter = std::decay_t<decltype(converter)>;
          if constexpr (std::is_same_v<Converter, charset::Iso2022JpConverter> ||
                        std::is_same_v<Converter, charset::Utf8ToCp932Converter>) {
            if (twoForms_) {
              while (!converter.FinishInTwoForms(ReserveFor(converter, 0))) Commit();
              Commit();
              return;
            }
          }
          if constexpr (!std::is_same_v<Converter, std::monostate> && !std::is_same_v<Converter, charset::Utf8ToCp932Converter>)
            out_.Commit(converter.Finish(out_.Reserve(Converter::RoomFor(0))));
        },
        converter_);
  }

 private:
  template <typename Converter>
  void WriteInPieces(Converter& converter, const unsigned char* s, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
      const std::size_t piece = std::min(n - done, kBatch);
      char* o = out_.Reserve(Converter::RoomFor(piece));
      out_.Commit(converter.Convert(Bytes(s + done, converter), piece, o));
      done += piece;
    }
  }

  // An ISO-2022-JP or UTF-8 body for a sink that takes UTF-8: each piece in the form the converter writes.
  template <typename Converter>
  void WriteInTwoForms(Converter& converter, const unsigned char* s, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
      const std::size_t piece = std::min(n - done, kBatch);
      done += converter.ConvertInTwoForms(Bytes(s + done, converter), piece, ReserveFor(converter, piece));
      Commit();
    }
  }

  template <typename Converter>
  char*& ReserveFor(const Converter& converter, std::size_t piece) {
    const std::size_t room = Converter::RoomFor(piece);
    reserved_ = converter.WritingUtf8() ? out_.ReserveUtf8(room) : out_.Reserve(room);
    return reserved_;
  }
  void Commit() { out_.Commit(reserved_); }

  // The bytes as each converter takes them.
  static const unsigned char* Bytes(const unsigned char* s, const charset::Utf8ToCp932Converter&) { return s; }
  template <typename Converter>
  static const char* Bytes(const unsigned char* s, const Converter&) {
    return reinterpret_cast<const char*>(s);
  }

  TextStream& out_;
  const bool twoForms_;      // an ISO-2022-JP or UTF-8 body written as UTF-8 where it can be
  char* reserved_ = nullptr;  // where the converter writes, when it writes in two forms
  std::variant<std::monostate, charset::Iso2022JpConverter, charset::EucJpConverter, charset::Utf8ToCp932Converter> converter_;
};

// Rebuilds T from the decoded pieces: the blanks before a "." line are held back until it is known
// whether they stay, and nothing past T's length goes on.
class TrimmedReceiver {
 public:
  TrimmedReceiver(ConvertingWriter& writer, const Facts& facts, std::vector<unsigned char>& held)
      : writer_(writer), limit_(facts.trimmedLength), holdBlanks_(facts.hasDots), held_(held) {
    held_.clear();
  }

  void Bytes(const unsigned char* s, std::size_t n) {
    if (!holdBlanks_) {
      Pass(s, n);
      return;
    }
    const std::size_t end = NonBlankEnd(s, n);
    if (end == 0) {
      held_.insert(held_.end(), s, s + n);
      // The first pass saw no "." line trim this much, so these blanks stay.
      if (held_.size() > kMaxHeldBlanks) PassHeld();
      return;
    }
    PassHeld();
    Pass(s, end);
    held_.insert(held_.end(), s + end, s + n);
  }

  void Dot() {
    held_.clear();
    Bytes(reinterpret_cast<const unsigned char*>(kDotBlock.data()), kDotBlock.size());
  }

 private:
  void PassHeld() {
    if (held_.empty()) return;
    Pass(held_.data(), held_.size());
    held_.clear();
  }

  void Pass(const unsigned char* s, std::size_t n) {
    n = std::min(n, limit_ - passed_);
    if (n == 0) return;
    writer_.Write(s, n);
    passed_ += n;
  }

  ConvertingWriter& writer_;
  std::size_t limit_;
  std::size_t passed_ = 0;
  bool holdBlanks_;
  std::vector<unsigned char>& held_;
};

// ---- The plain way: the whole text ----

void WriteWholeText(const SourceText& source, std::size_t from, std::size_t to, TransferEncoding encoding,
                    const BodyReading& reading, BodyForm form, TextStream& out, std::string& lines) {
  lines.clear();
  text::WriteLinesWithCrLf(source, from, to, [&](std::string_view piece) { lines.append(piece); });
  if (form == BodyForm::TextPart) {
    (void)DecodePartBody(lines, encoding);
    ConvertBodyCopy(lines, reading);
    out.Write(lines);
    return;
  }
  std::string decoded;
  if (encoding == TransferEncoding::None) {
    decoded = std::move(lines);
  } else {
    decoded = DecodeTransferLines(lines, encoding);
    if (decoded.empty()) return;
  }
  decoded.resize(text::TrimRight(decoded).size());
  ConvertBodyCopy(decoded, reading);
  out.Write(decoded);
}

// Whether a UTF-8 text goes to a sink that takes UTF-8 in two forms: its runs are short enough
// (RunLengthCheck), and it is long enough to repay the table the converter makes for it on first use.
bool UsesTwoForms(const Facts& f) {
  constexpr std::size_t kLeastText = 256 * 1024;
  return f.trimmedLength >= kLeastText && f.runs.Short();
}

// How T converts, from the facts; false when the facts do not settle it.
bool ChooseConversion(const Facts& f, const BodyReading& reading, Conversion& conversion) {
  // convert_japanese_text hands back a text of at most two bytes that starts with a line break;
  // D's bytes and the source's may count line breaks differently, so every short text goes the plain way.
  if (f.trimmedLength <= 4 || f.longestTrim > kMaxHeldBlanks) return false;
  // A phone carrier's emoji codes are shown on the whole text.
  if (reading.carrier != codec::Carrier::None) return false;
  // The converter's table is made on first use: asked only where UTF-8 is to be read.
  // UTF-8 text: invalid UTF-8 stands as it is.
  const auto readUtf8 = [&] {
    if (!f.utf8.Valid()) {
      conversion = std::nullopt;
      return true;
    }
    if (!charset::Utf8ToCp932Converter(reading.unmappable, charset::Utf8ToCp932Converter::Breaks::CrLf).Ready()) return false;
    conversion = charset::CharacterCode::Utf8;
    return true;
  };
  if (reading.forced) {
    // One code, whatever the bytes hold.
    switch (reading.charset) {
      case CharsetCode::Iso2022Jp: conversion = charset::CharacterCode::Iso2022Jp; return true;
      case CharsetCode::EucJp: conversion = charset::CharacterCode::EucJp; return true;
      case CharsetCode::Utf8: return readUtf8();
      default: conversion = std::nullopt; return true;
    }
  }
  // Raw UTF-8 under a label that leaves room for it.
  if (reading.rawUtf8 && f.multiByte >= 2 && f.utf8.Valid()) {
    // An ESC among the blanks the trimming takes off does not count: the plain way settles that.
    if (f.hasEsc || !charset::Utf8ToCp932Converter(reading.unmappable, charset::Utf8ToCp932Converter::Breaks::CrLf).Ready()) return false;
    conversion = charset::CharacterCode::Utf8;
    return true;
  }
  switch (reading.charset) {
    case CharsetCode::Iso2022Jp: conversion = charset::CharacterCode::Iso2022Jp; return true;  // its output holds no ESC
    case CharsetCode::EucJp:
      if (f.hasEsc) return false;  // the output might hold ESC $ B
      conversion = charset::CharacterCode::EucJp;
      return true;
    case CharsetCode::Utf8:
      if (f.hasEsc) return false;
      return readUtf8();
    case CharsetCode::Utf7: return false;
    case CharsetCode::None:
      // An unlabelled text that is not UTF-8 may be EUC-JP, which the code detection over the whole
      // text decides (up to a zero byte, after the trimming: an ESC past either does not settle it).
      // The plain way asks it for every text that holds an ESC or is not UTF-8.
      if (f.hasEsc || !f.utf8.Valid()) return false;
      conversion = f.hasEscDollarB ? Conversion(charset::CharacterCode::Iso2022Jp) : std::nullopt;
      return true;
    default:
      conversion = f.hasEscDollarB ? Conversion(charset::CharacterCode::Iso2022Jp) : std::nullopt;
      return true;
  }
}

// The bytes of the source's lines [from, to), without the closing CR LF.
std::size_t BytesEnd(const SourceText& source, std::size_t to) { return std::min(to, source.bytes.size()); }

}  // namespace

void WriteBody(const SourceText& source, std::size_t from, std::size_t to, TransferEncoding encoding,
               const BodyReading& reading, BodyForm form, TextStream& out, BodyScratch& scratch,
               const BodyProgress& progress) {
  Line firstLine;
  if (!LineCursor(source, from, to).Next(firstLine)) return;
  // An unlabelled text is looked at for UTF-8 too: EUC-JP is looked for only where it is not.
  const bool checkUtf8 = reading.charset == CharsetCode::Utf8 || reading.rawUtf8 ||
                         (reading.charset == CharsetCode::None && !reading.forced);

  Facts facts;
  if (encoding != TransferEncoding::None) {
    PassProgress first(progress, from, to, 0);
    facts.checkUtf8 = checkUtf8;
    facts.utf8EndsAtEsc = !reading.forced;
    FactsReceiver receiver(facts);
    DecodeLines(source, from, to, encoding, scratch.decoded, first, receiver);
    facts.utf8.Finish();
    if (facts.empty) {
      if (form == BodyForm::Message) return;
      encoding = TransferEncoding::None;  // a text part then keeps its own lines
    }
  }
  // A text part whose lines stand as they are keeps them all when nothing converts.
  const bool keepLinesUnconverted = form == BodyForm::TextPart && encoding == TransferEncoding::None;
  const std::size_t bytesFrom = std::min(from, source.bytes.size());
  const std::size_t bytesEnd = BytesEnd(source, to);
  if (encoding == TransferEncoding::None)
    facts = RawFacts(source.bytes, bytesFrom, bytesEnd, checkUtf8, !reading.forced);

  Conversion conversion;
  if (!ChooseConversion(facts, reading, conversion)) {
    WriteWholeText(source, from, to, encoding, reading, form, out, scratch.text);
    return;
  }

  if (encoding == TransferEncoding::None) {
    if (!conversion) {
      if (keepLinesUnconverted) {
        text::WriteLinesWithCrLf(source, from, to, [&](std::string_view piece) { out.WriteCrLf(piece); });
        return;
      }
      (void)text::WriteLinesWithCrLfTrimmed(source, from, to, [&](std::string_view piece) { out.WriteCrLf(piece); });
      return;
    }
    // Every converter reads CR LF, CR and LF alike, so the source's own bytes stand for the lines.
    ConvertingWriter writer(conversion, out, reading.unmappable, UsesTwoForms(facts));
    PassProgress second(progress, from, to, 1);
    const auto* s = reinterpret_cast<const unsigned char*>(source.bytes.data()) + bytesFrom;
    for (std::size_t done = 0; done < facts.trimmedLength;) {
      const std::size_t piece = std::min(facts.trimmedLength - done, kProgressStep);
      writer.Write(s + done, piece);
      done += piece;
      second.At(bytesFrom + done);
    }
    writer.Finish();
    return;
  }

  ConvertingWriter writer(conversion, out, reading.unmappable, UsesTwoForms(facts));
  TrimmedReceiver receiver(writer, facts, scratch.held);
  PassProgress second(progress, from, to, 1);
  DecodeLines(source, from, to, encoding, scratch.decoded, second, receiver);
  writer.Finish();
}

}  // namespace mime
