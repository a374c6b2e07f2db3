// A text body decoded in one pass from the source into the result.
//
// The decoded text D of a base64 or quoted-printable body is the lines' pieces one after the other,
// where a base64 line "." first trims what came before it and then adds CR LF "." CR LF. The body is
// D trimmed on the right (T), converted by its charset. What the conversion does depends on the whole
// of T: UTF-8 anywhere invalid leaves T unconverted, ESC $ B anywhere reads T as ISO-2022-JP, a text of
// at most two bytes may not convert at all. So the lines are decoded twice: the first
// pass only learns these facts (and T's length, and which long runs of blanks a "." line trims), the
// second writes, converting as it goes. An EUC-JP text whose reading holds ESC $ B has that reading
// read again as ISO-2022-JP, the two converters chained; so has a UTF-7 text, which the first pass
// reads through to learn whether it reads at all. The rare bodies whose conversion the facts do not
// settle (an ESC byte in UTF-8 text, an ESC only among the trimmed blanks where the UTF-8 check stopped
// at it, texts of at most four bytes) are decoded the plain way, as a whole text. A phone carrier's
// emoji codes are rewritten by a stage after the converter (CarrierEmojiStage). An embedded message's
// quoted-printable body is one text D (ending at its first zero byte) that keeps its blanks unless it
// converts.
#include "mime/body_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "codec/base64_lines.h"
#include "codec/codec.h"
#include "charset/character_code.h"
#include "charset/euc_jp_converter.h"
#include "charset/iso2022jp_converter.h"
#include "charset/utf7_converter.h"
#include "codec/transfer_decoding.h"
#include "charset/utf8_converter.h"
#include "mime/carrier_emoji_stage.h"
#include "mime/sender_carrier.h"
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
// The blanks held back before it is known whether a "." line trims them; a longer run goes on unless
// the first pass saw a "." line trim it.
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
// into batches) and Dot() for a base64 "." line. A zero byte ends its line's piece; with
// `zeroEndsText` a quoted-printable text ends there.
template <typename Receiver>
void DecodeLines(const SourceText& source, std::size_t from, std::size_t to, TransferEncoding encoding,
                 bool zeroEndsText, std::vector<unsigned char>& batch, PassProgress& progress,
                 Receiver& receiver) {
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

  // The common body: lines of one width in whole groups of clean characters (see
  // decode_clean_base64). Each such line, read straight from the source without the line walk,
  // decodes as above: nothing is kept back, and no zero byte cuts it. Returns where the first line
  // that is not such a one starts.
  const auto* const bytes = reinterpret_cast<const unsigned char*>(source.bytes.data());
  const std::size_t size = source.bytes.size();
  auto decodeCleanLines = [&](std::size_t width, std::size_t position) {
    while (position < to && position < size) {
      room(width / 4 * 3 + codec::kCleanBase64Slack);
      const auto space = static_cast<std::size_t>(batch.data() + batch.size() - used);
      const codec::CleanLines run =
          codec::decode_clean_base64_lines(bytes + position, size - position, to - position, width, used, space);
      if (run.read == 0) break;
      used += run.written;
      position += run.read;
      progress.At(position);
      if (static_cast<std::size_t>(used - begin) >= kBatch) flush();
    }
    return position;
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
      const std::string_view trimmed = text::Trim(line.text);
      decodeBase64(joiner.Take(trimmed));
      // The lines after a line of whole groups that needed no trimming may be like it.
      if (trimmed.size() == line.text.size() && trimmed.size() % 4 == 0 && !joiner.Holding() &&
          line.ending != text::LineBreak::None && line.ending != text::LineBreak::Closing) {
        const std::size_t after = decodeCleanLines(trimmed.size(), cursor.Position());
        if (after != cursor.Position()) cursor = LineCursor(source, after, to);
      }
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
    if (cut && zeroEndsText) {
      flush();
      return;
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
    if (keep(start, start + codec::decode_quoted_printable_bytes(std::string_view(tail, rest + 2), start)) &&
        zeroEndsText) {
      flush();
      return;
    }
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
// cp932 edge holds back without a byte after which it may cut, between two bytes that `Cut` names:
// each of those comes out as such a byte, so whatever form the characters between take (at most three
// bytes of cp932 for each byte), the edge never cuts a run of the text for its length, and reads the
// UTF-8 form and the cp932 form alike. For UTF-8 text, a byte below 40 comes out as itself; in
// ISO-2022-JP, whose pairs are made of bytes below 40 too, only a line break is sure to.
template <typename Cut>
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
      while (k > low && !Cut{}(s[k - 1 - from])) --k;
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

// The bytes after which UTF-8 text and ISO-2022-JP text are sure to be cut points of the edge.
struct BelowAt {
  bool operator()(unsigned char b) const { return b < 0x40; }
};
struct LineBreak {
  bool operator()(unsigned char b) const { return b == '\n' || b == '\r'; }
};

// T read as UTF-7 in the first pass: whether it reads at all (a text that does not stands as it is)
// and whether its reading holds ESC $ B. All of D's bytes come; blanks at the end of D are not T's
// until a byte that is not blank follows them, and a "." line takes them off, so the reading as it
// stands at the end of T so far is kept apart.
class Utf7Reading {
 public:
  explicit Utf7Reading(charset::Unmappable unmappable) : live_(unmappable), atTextEnd_(live_) {}

  void Feed(const unsigned char* s, std::size_t n) {
    const std::size_t end = NonBlankEnd(s, n);
    if (end > 0) {
      live_.Feed(s, end, out_);
      atTextEnd_ = live_;
    }
    live_.Feed(s + end, n - end, out_);
  }
  // A "." line: D goes back to the end of T.
  void DropBlanks() { live_ = atTextEnd_; }
  // Once D's bytes have all come: the end of T.
  void Finish() { atTextEnd_.Finish(out_); }

  bool Reads() const { return !atTextEnd_.converter.Failed(); }
  bool GivesEscDollarB() const { return atTextEnd_.escDollarB; }

 private:
  struct State {
    explicit State(charset::Unmappable unmappable)
        : converter(unmappable, charset::Utf7ToCp932Converter::Breaks::CrLf) {}

    void Feed(const unsigned char* s, std::size_t n, std::vector<char>& out) {
      for (std::size_t done = 0; done < n && !converter.Failed(); done += kBatch) {
        const std::size_t piece = std::min(n - done, kBatch);
        out.resize(charset::Utf7ToCp932Converter::RoomFor(piece));
        Look(out.data(), converter.Convert(reinterpret_cast<const char*>(s + done), piece, out.data()));
      }
    }
    void Finish(std::vector<char>& out) {
      out.resize(charset::Utf7ToCp932Converter::RoomFor(0));
      Look(out.data(), converter.Finish(out.data()));
    }
    // ESC $ B in what was written, or across the end of what was written before.
    void Look(const char* s, const char* e) {
      const std::string_view here(s, static_cast<std::size_t>(e - s));
      if (here.empty() || escDollarB) return;
      char joint[4] = {last[0], last[1], here[0], here.size() > 1 ? here[1] : '\0'};
      escDollarB = here.find(kEscDollarB) != std::string_view::npos ||
                   std::string_view(joint, here.size() > 1 ? 4 : 3).find(kEscDollarB) != std::string_view::npos;
      last[0] = here.size() > 1 ? here[here.size() - 2] : last[1];
      last[1] = here.back();
    }

    charset::Utf7ToCp932Converter converter;
    char last[2] = {0, 0};  // the last two bytes written
    bool escDollarB = false;
  };

  State live_;       // the reading of D
  State atTextEnd_;  // the reading of T so far
  std::vector<char> out_;
};

struct Facts {
  bool empty = true;             // D has no bytes
  std::size_t length = 0;        // bytes of D
  std::size_t trimmedLength = 0; // bytes of T
  // Where in D (as trimmed so far) each run of blanks starts that a "." line trims and that is
  // longer than the second pass holds back, in order.
  std::vector<std::size_t> longTrimStarts;
  bool hasDots = false;
  bool hasEsc = false;
  std::size_t firstEsc = std::string_view::npos;  // where in D the first ESC stands that a "." line left
  bool hasEscDollarB = false;
  charset::Utf8Validator utf8;
  bool checkUtf8 = false;
  // Whether an ESC settles the UTF-8 question (the text is then not read as UTF-8 unless forced), so
  // that the check stops there: an ISO-2022-JP body is not read through for it.
  bool utf8EndsAtEsc = false;
  std::size_t multiByte = 0;     // UTF-8 lead bytes (C0-FF) seen, counted up to two
  // Whether T's reading by its label holds ESC $ B (asked for a text labelled EUC-JP or UTF-8).
  bool readingGivesEscDollarB = false;
  // Whether D's runs are short enough for the UTF-8 form: read as UTF-8, read as ISO-2022-JP.
  RunLengthCheck<BelowAt> runs;
  RunLengthCheck<LineBreak> lines;
  bool checkRuns = false;  // asked only for a sink that takes UTF-8, the one the answer matters to
  std::optional<Utf7Reading> utf7;  // asked for a text labelled UTF-7
};

// Looks for ESC $ B in the EUC-JP or UTF-8 reading of a text, from its first ESC on: an ESC ends any
// EUC-JP character in the making and stands for itself, and strict UTF-8 has none in the making there,
// so the converter starts afresh at it.
class ReadingEscDollarBScan {
 public:
  explicit ReadingEscDollarBScan(charset::EucJpConverter euc) : euc_(euc) {}
  explicit ReadingEscDollarBScan(charset::Utf8ToCp932Converter utf8) : utf8_(utf8) {}

  void Feed(const unsigned char* s, std::size_t n) {
    for (std::size_t done = 0; done < n && !found_; done += kBatch) {
      const std::size_t piece = std::min(n - done, kBatch);
      out_.resize(charset::EucJpConverter::RoomFor(piece) + charset::Utf8ToCp932Converter::RoomFor(piece));
      Look(euc_ ? euc_->Convert(reinterpret_cast<const char*>(s + done), piece, out_.data())
                : utf8_->Convert(s + done, piece, out_.data()));
    }
  }

  bool Found() {
    if (!found_ && euc_) {
      out_.resize(charset::EucJpConverter::RoomFor(0));
      Look(euc_->Finish(out_.data()));
    }
    return found_;
  }

 private:
  void Look(const char* end) {
    const std::string_view here(out_.data(), static_cast<std::size_t>(end - out_.data()));
    if (here.empty()) return;
    const std::string joint = tail_ + std::string(here.substr(0, 2));
    found_ = found_ || here.find(kEscDollarB) != std::string_view::npos || joint.find(kEscDollarB) != std::string::npos;
    tail_ = (tail_ + std::string(here.substr(here.size() > 2 ? here.size() - 2 : 0)));
    tail_.erase(0, tail_.size() > 2 ? tail_.size() - 2 : 0);
  }

  std::optional<charset::EucJpConverter> euc_;
  std::optional<charset::Utf8ToCp932Converter> utf8_;
  std::vector<char> out_;
  std::string tail_;  // the last two bytes written
  bool found_ = false;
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
  // With `readingScan`, the reading by the label is looked through for ESC $ B.
  FactsReceiver(Facts& facts, std::optional<ReadingEscDollarBScan> readingScan)
      : f_(facts), readingScan_(std::move(readingScan)) {}

  void Finish() {
    if (f_.utf7) f_.utf7->Finish();
    f_.utf8.Finish();
    f_.readingGivesEscDollarB = readingScan_ && f_.firstEsc != std::string_view::npos && readingScan_->Found();
  }

  void Bytes(const unsigned char* s, std::size_t n) {
    if (n == 0) return;
    f_.empty = false;
    if (const std::size_t end = NonBlankEnd(s, n); end > 0) f_.trimmedLength = f_.length + end;
    const void* esc = !f_.hasEsc || f_.firstEsc == std::string_view::npos ? std::memchr(s, kEsc, n) : nullptr;
    const auto at = esc ? static_cast<std::size_t>(static_cast<const unsigned char*>(esc) - s) : n;
    if (readingScan_ && (f_.hasEsc || esc)) readingScan_->Feed(f_.hasEsc ? s : s + at, f_.hasEsc ? n : n - at);
    if (esc) {
      if (f_.firstEsc == std::string_view::npos) f_.firstEsc = f_.length + at;
      f_.hasEsc = true;
    }
    f_.length += n;
    if (f_.utf7) f_.utf7->Feed(s, n);
    if (f_.checkRuns) {
      f_.runs.Feed(s, n);
      f_.lines.Feed(s, n);
    }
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
    if (f_.length - f_.trimmedLength > kMaxHeldBlanks) f_.longTrimStarts.push_back(f_.trimmedLength);
    f_.length = f_.trimmedLength;
    if (f_.utf7) f_.utf7->DropBlanks();
    if (f_.firstEsc != std::string_view::npos && f_.firstEsc >= f_.length) f_.firstEsc = std::string_view::npos;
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
  std::optional<ReadingEscDollarBScan> readingScan_;
  unsigned char last_[2] = {0, 0};
};

// The facts of the lines + CR LF text of [from, end) of the source's bytes, read straight from them:
// a line break of any kind is blank and is read as a line break by every converter.
Facts RawFacts(std::string_view bytes, std::size_t from, std::size_t end, bool checkUtf8, bool utf8EndsAtEsc,
               bool checkRuns, std::optional<ReadingEscDollarBScan> readingScan, std::optional<Utf7Reading> utf7) {
  Facts f;
  f.checkRuns = checkRuns;
  f.utf7 = std::move(utf7);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data()) + from;
  const std::size_t n = end - from;
  f.empty = false;
  f.trimmedLength = NonBlankEnd(s, n);
  f.length = n;
  const std::string_view t(reinterpret_cast<const char*>(s), f.trimmedLength);
  f.firstEsc = t.find(static_cast<char>(kEsc));
  f.hasEsc = f.firstEsc != std::string_view::npos;
  f.hasEscDollarB = f.hasEsc && t.find(kEscDollarB) != std::string_view::npos;
  if (f.hasEsc && readingScan) {
    readingScan->Feed(s + f.firstEsc, f.trimmedLength - f.firstEsc);
    f.readingGivesEscDollarB = readingScan->Found();
  }
  if (f.utf7) {
    f.utf7->Feed(s, f.trimmedLength);
    f.utf7->Finish();
  }
  if (checkRuns) {
    f.runs.Feed(s, f.trimmedLength);
    f.lines.Feed(s, f.trimmedLength);
  }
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

// A reading (EUC-JP, UTF-7 or UTF-8) that holds ESC $ B, read again as ISO-2022-JP as it comes.
template <typename First>
class ReadAgainAsIso2022Jp {
 public:
  ReadAgainAsIso2022Jp(First first, charset::Unmappable unmappable)
      : first_(first), second_(unmappable, charset::LineBreaks::CrLf) {}

  static constexpr std::size_t RoomFor(std::size_t n) {
    return charset::Iso2022JpConverter::RoomFor(First::RoomFor(n));
  }

  char* Convert(const char* text, std::size_t n, char* out) {
    middle_.resize(First::RoomFor(n));
    const char* end;
    if constexpr (std::is_same_v<First, charset::Utf8ToCp932Converter>)
      end = first_.Convert(reinterpret_cast<const unsigned char*>(text), n, middle_.data());
    else
      end = first_.Convert(text, n, middle_.data());
    return second_.Convert(middle_.data(), static_cast<std::size_t>(end - middle_.data()), out);
  }

  char* Finish(char* out) {
    middle_.resize(First::RoomFor(0));
    const char* end = middle_.data();
    if constexpr (!std::is_same_v<First, charset::Utf8ToCp932Converter>) end = first_.Finish(middle_.data());
    return second_.Finish(second_.Convert(middle_.data(), static_cast<std::size_t>(end - middle_.data()), out));
  }

 private:
  First first_;
  charset::Iso2022JpConverter second_;
  std::vector<char> middle_;
};

// Takes T's bytes in pieces and writes them converted, every line break as CR LF.
class ConvertingWriter {
 public:
  // `rereadAsIso2022Jp`: an EUC-JP, UTF-7 or UTF-8 reading is read again as ISO-2022-JP. `inTwoForms`: an
  // ISO-2022-JP or UTF-8 text may be written in two forms (UsesTwoForms).
  ConvertingWriter(Conversion conversion, bool rereadAsIso2022Jp, TextStream& out, charset::Unmappable unmappable,
                   bool inTwoForms)
      : out_(out),
        twoForms_(out.TakesUtf8() && inTwoForms && !rereadAsIso2022Jp &&
                  (conversion == charset::CharacterCode::Iso2022Jp || conversion == charset::CharacterCode::Utf8)) {
    constexpr charset::LineBreaks kCrLf = charset::LineBreaks::CrLf;
    if (!conversion) return;
    switch (*conversion) {
      case charset::CharacterCode::Iso2022Jp: converter_.emplace<charset::Iso2022JpConverter>(unmappable, kCrLf); break;
      case charset::CharacterCode::EucJp:
        if (rereadAsIso2022Jp)
          converter_.emplace<ReadAgainAsIso2022Jp<charset::EucJpConverter>>(charset::EucJpConverter(unmappable, kCrLf), unmappable);
        else
          converter_.emplace<charset::EucJpConverter>(unmappable, kCrLf);
        break;
      case charset::CharacterCode::Utf7: {
        const charset::Utf7ToCp932Converter utf7(unmappable, charset::Utf7ToCp932Converter::Breaks::CrLf);
        if (rereadAsIso2022Jp) converter_.emplace<ReadAgainAsIso2022Jp<charset::Utf7ToCp932Converter>>(utf7, unmappable);
        else converter_.emplace<charset::Utf7ToCp932Converter>(utf7);
        break;
      }
      case charset::CharacterCode::Utf8: {
        const charset::Utf8ToCp932Converter utf8(unmappable, charset::Utf8ToCp932Converter::Breaks::CrLf);
        if (rereadAsIso2022Jp) converter_.emplace<ReadAgainAsIso2022Jp<charset::Utf8ToCp932Converter>>(utf8, unmappable);
        else converter_.emplace<charset::Utf8ToCp932Converter>(utf8);
        break;
      }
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
              Start(converter);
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
    Start(converter);
    for (std::size_t done = 0; done < n;) {
      const std::size_t piece = std::min(n - done, kBatch);
      done += converter.ConvertInTwoForms(Bytes(s + done, converter), piece, ReserveFor(converter, piece));
      Commit();
    }
  }

  // Before the converter's first bytes: whether the text before them lets it start in UTF-8 (the
  // ISO-2022-JP converter asks; the UTF-8 converter starts in its cp932 form).
  template <typename Converter>
  void Start(Converter& converter) {
    if (started_) return;
    started_ = true;
    if constexpr (std::is_same_v<Converter, charset::Iso2022JpConverter>) {
      if (out_.EndsAtCutPoint()) converter.StartAfterCutPoint();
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
  bool started_ = false;      // the converter in two forms has been asked to write
  std::variant<std::monostate, charset::Iso2022JpConverter, charset::EucJpConverter,
               ReadAgainAsIso2022Jp<charset::EucJpConverter>, charset::Utf8ToCp932Converter,
               ReadAgainAsIso2022Jp<charset::Utf8ToCp932Converter>, charset::Utf7ToCp932Converter,
               ReadAgainAsIso2022Jp<charset::Utf7ToCp932Converter>>
      converter_;
};

// Rebuilds T from the decoded pieces: the blanks before a "." line are held back until it is known
// whether they stay, and nothing past T's length goes on.
class TrimmedReceiver {
 public:
  // `limit`: how much of the decoded text goes on (T's length, or all of it where the blanks stay).
  TrimmedReceiver(ConvertingWriter& writer, const Facts& facts, std::size_t limit, std::vector<unsigned char>& held)
      : writer_(writer), limit_(limit), holdBlanks_(facts.hasDots), longTrimStarts_(facts.longTrimStarts), held_(held) {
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
      if (held_.size() > kMaxHeldBlanks) LetGoOfLongRun();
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

  // A run of blanks longer than is held back started where the passed bytes end: it goes when the
  // first pass saw a "." line ahead trim it, else it stays. Rare, and kept out of the common path.
  __attribute__((noinline)) void LetGoOfLongRun() {
    while (nextLongTrim_ < longTrimStarts_.size() && longTrimStarts_[nextLongTrim_] < passed_) ++nextLongTrim_;
    if (nextLongTrim_ < longTrimStarts_.size() && longTrimStarts_[nextLongTrim_] == passed_) held_.clear();
    else PassHeld();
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
  const std::vector<std::size_t>& longTrimStarts_;
  std::size_t nextLongTrim_ = 0;
  std::vector<unsigned char>& held_;
};

// ---- The plain way: the whole text ----

void WriteWholeText(const SourceText& source, std::size_t from, std::size_t to, TransferEncoding encoding,
                    const BodyReading& reading, BodyForm form, TextStream& out, std::string& lines) {
  lines.clear();
  text::WriteLinesWithCrLf(source, from, to, [&](std::string_view piece) { lines.append(piece); });
  if (form == BodyForm::EmbeddedMessage && encoding == TransferEncoding::QuotedPrintable) {
    lines.append("\r\n");
    std::string decoded = codec::decode_quoted_printable_text(lines);
    ConvertBodyCopy(decoded, reading);
    out.Write(decoded);
    return;
  }
  if (form != BodyForm::Message) {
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

// Whether a text goes to a sink that takes UTF-8 in two forms: its runs are short enough
// (RunLengthCheck), and, for UTF-8, it is long enough to repay the table the converter makes for it on
// first use.
bool UsesTwoForms(const Facts& f, const std::optional<charset::CharacterCode>& conversion) {
  constexpr std::size_t kLeastText = 256 * 1024;
  if (conversion == charset::CharacterCode::Iso2022Jp) return f.lines.Short();
  return f.trimmedLength >= kLeastText && f.runs.Short();
}

// Whether T is raw UTF-8 under a label that leaves room for it: it holds no ESC, is valid UTF-8 and
// has at least two multi-byte sequences.
bool ReadsAsRawUtf8(const Facts& f, const BodyReading& reading) {
  return reading.rawUtf8 && !reading.forced && f.firstEsc >= f.trimmedLength && f.multiByte >= 2 && f.utf8.Valid();
}

// Whether the carrier's emoji codes are shown in T's text, by the code T is read as (BodyCodeOf, as
// far as this asks: an unlabelled text, EUC-JP or not, shows them), for a conversion the facts settle.
bool ShowsCarrierEmoji(const Facts& f, const BodyReading& reading) {
  if (reading.carrier == codec::Carrier::None) return false;
  CharsetCode readAs = reading.charset;
  if (reading.forced && readAs == CharsetCode::Utf7) readAs = CharsetCode::None;
  if (ReadsAsRawUtf8(f, reading)) readAs = CharsetCode::Utf8;
  return BodyShowsCarrierEmoji(readAs, reading.carrier);
}

// How T converts, from the facts; false when the facts do not settle it.
bool ChooseConversion(const Facts& f, const BodyReading& reading, Conversion& conversion, bool& rereadAsIso2022Jp) {
  // D's bytes and the source's may count line breaks differently, and the whole-text way settles a
  // short text by the bytes it is given (an ESC among the trimmed blanks included), so every short
  // text goes the plain way.
  if (f.trimmedLength <= 4) return false;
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
  // An ESC in T itself (not only among the blanks the trimming takes off): T is then neither raw UTF-8
  // nor unlabelled EUC-JP.
  const bool escInText = f.firstEsc < f.trimmedLength;
  // Raw UTF-8 under a label that leaves room for it.
  if (ReadsAsRawUtf8(f, reading)) {
    // An ESC among the blanks the trimming takes off does not count: the plain way settles that.
    if (f.hasEsc || !charset::Utf8ToCp932Converter(reading.unmappable, charset::Utf8ToCp932Converter::Breaks::CrLf).Ready()) return false;
    conversion = charset::CharacterCode::Utf8;
    return true;
  }
  switch (reading.charset) {
    case CharsetCode::Iso2022Jp: conversion = charset::CharacterCode::Iso2022Jp; return true;  // its output holds no ESC
    case CharsetCode::EucJp:
      // An ESC only among the trimmed blanks stopped the UTF-8 check: the plain way settles that.
      if (f.hasEsc && !escInText) return false;
      conversion = charset::CharacterCode::EucJp;
      rereadAsIso2022Jp = escInText && f.readingGivesEscDollarB;
      return true;
    case CharsetCode::Utf8:
      if (escInText) {
        // Invalid UTF-8 stands as it is, read as ISO-2022-JP where it holds ESC $ B; valid UTF-8 has
        // its reading read again so where that holds it.
        if (!f.utf8.Valid()) {
          conversion = f.hasEscDollarB ? Conversion(charset::CharacterCode::Iso2022Jp) : std::nullopt;
          return true;
        }
        if (!readUtf8()) return false;
        rereadAsIso2022Jp = f.readingGivesEscDollarB;
        return true;
      }
      if (f.hasEsc) return false;
      return readUtf8();
    case CharsetCode::Utf7:
      // UTF-7 that does not read stands as it is, read as ISO-2022-JP where it holds ESC $ B; a reading
      // that holds ESC $ B is read again so.
      if (!f.utf7) return false;
      if (!f.utf7->Reads()) {
        conversion = f.hasEscDollarB ? Conversion(charset::CharacterCode::Iso2022Jp) : std::nullopt;
        return true;
      }
      conversion = charset::CharacterCode::Utf7;
      rereadAsIso2022Jp = f.utf7->GivesEscDollarB();
      return true;
    case CharsetCode::None:
      // An unlabelled text that is not UTF-8 may be EUC-JP, which the code detection over the whole
      // text decides; one with an ESC in it is not. The plain way asks it for every other text that is
      // not UTF-8, or holds an ESC among its trimmed blanks (the UTF-8 check stopped there).
      if (!escInText && (f.hasEsc || !f.utf8.Valid())) return false;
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
  // An embedded message's quoted-printable body is one text, decoded with a CR LF after its lines.
  const bool wholeQuotedPrintable = form == BodyForm::EmbeddedMessage && encoding == TransferEncoding::QuotedPrintable;
  Line firstLine;
  if (!LineCursor(source, from, to).Next(firstLine)) {
    if (wholeQuotedPrintable) WriteWholeText(source, from, to, encoding, reading, form, out, scratch.text);
    return;
  }
  // An unlabelled text is looked at for UTF-8 too: EUC-JP is looked for only where it is not.
  const bool checkUtf8 = reading.charset == CharsetCode::Utf8 || reading.rawUtf8 ||
                         (reading.charset == CharsetCode::None && !reading.forced);

  // A text labelled EUC-JP or UTF-8 whose reading holds ESC $ B is read as ISO-2022-JP after it.
  const auto readingScan = [&]() -> std::optional<ReadingEscDollarBScan> {
    if (reading.forced) return std::nullopt;
    if (reading.charset == CharsetCode::EucJp)
      return ReadingEscDollarBScan(charset::EucJpConverter(reading.unmappable, charset::LineBreaks::CrLf));
    if (reading.charset != CharsetCode::Utf8) return std::nullopt;
    const charset::Utf8ToCp932Converter utf8(reading.unmappable, charset::Utf8ToCp932Converter::Breaks::CrLf);
    if (!utf8.Ready()) return std::nullopt;
    return ReadingEscDollarBScan(utf8);
  };

  // A text labelled UTF-7 is read in the first pass, to learn whether it reads.
  const auto utf7Reading = [&]() -> std::optional<Utf7Reading> {
    if (reading.forced || reading.charset != CharsetCode::Utf7 || reading.carrier != codec::Carrier::None) return std::nullopt;
    if (!charset::Utf7ToCp932Converter(reading.unmappable, charset::Utf7ToCp932Converter::Breaks::CrLf).Ready()) return std::nullopt;
    return Utf7Reading(reading.unmappable);
  };

  // An ESC settles that the text is not read as UTF-8, unless the label or the user says UTF-8.
  const bool utf8EndsAtEsc = !reading.forced && reading.charset != CharsetCode::Utf8;

  Facts facts;
  if (encoding != TransferEncoding::None) {
    PassProgress first(progress, from, to, 0);
    facts.checkUtf8 = checkUtf8;
    facts.utf8EndsAtEsc = utf8EndsAtEsc;
    facts.checkRuns = out.TakesUtf8();
    facts.utf7 = utf7Reading();
    FactsReceiver receiver(facts, readingScan());
    DecodeLines(source, from, to, encoding, wholeQuotedPrintable, scratch.decoded, first, receiver);
    receiver.Finish();
    if (facts.empty) {
      if (form == BodyForm::Message || wholeQuotedPrintable) return;
      encoding = TransferEncoding::None;  // a text part then keeps its own lines
    }
  }
  // A text part whose lines stand as they are keeps them all when nothing converts.
  const bool keepLinesUnconverted = form != BodyForm::Message && encoding == TransferEncoding::None;
  const std::size_t bytesFrom = std::min(from, source.bytes.size());
  const std::size_t bytesEnd = BytesEnd(source, to);
  if (encoding == TransferEncoding::None)
    facts = RawFacts(source.bytes, bytesFrom, bytesEnd, checkUtf8, utf8EndsAtEsc, out.TakesUtf8(), readingScan(),
                     utf7Reading());

  Conversion conversion;
  bool rereadAsIso2022Jp = false;
  if (!ChooseConversion(facts, reading, conversion, rereadAsIso2022Jp)) {
    WriteWholeText(source, from, to, encoding, reading, form, out, scratch.text);
    return;
  }

  // A phone carrier's emoji codes are rewritten on the text's way out.
  std::optional<CarrierEmojiStage> emoji;
  if (ShowsCarrierEmoji(facts, reading)) emoji.emplace(out, reading.carrier);
  TextStream& target = emoji ? emoji->In() : out;
  const auto finish = [&] {
    if (emoji) emoji->Finish();
  };

  if (encoding == TransferEncoding::None) {
    if (!conversion) {
      if (keepLinesUnconverted) {
        text::WriteLinesWithCrLf(source, from, to, [&](std::string_view piece) { target.WriteCrLf(piece); });
        finish();
        return;
      }
      (void)text::WriteLinesWithCrLfTrimmed(source, from, to, [&](std::string_view piece) { target.WriteCrLf(piece); });
      finish();
      return;
    }
    // Every converter reads CR LF, CR and LF alike, so the source's own bytes stand for the lines.
    ConvertingWriter writer(conversion, rereadAsIso2022Jp, target, reading.unmappable, UsesTwoForms(facts, conversion));
    PassProgress second(progress, from, to, 1);
    const auto* s = reinterpret_cast<const unsigned char*>(source.bytes.data()) + bytesFrom;
    for (std::size_t done = 0; done < facts.trimmedLength;) {
      const std::size_t piece = std::min(facts.trimmedLength - done, kProgressStep);
      writer.Write(s + done, piece);
      done += piece;
      second.At(bytesFrom + done);
    }
    writer.Finish();
    finish();
    return;
  }

  ConvertingWriter writer(conversion, rereadAsIso2022Jp, target, reading.unmappable, UsesTwoForms(facts, conversion));
  // What does not convert stands as it is; only the whole quoted-printable text keeps its blanks then.
  TrimmedReceiver receiver(writer, facts, wholeQuotedPrintable && !conversion ? facts.length : facts.trimmedLength,
                           scratch.held);
  PassProgress second(progress, from, to, 1);
  DecodeLines(source, from, to, encoding, wholeQuotedPrintable, scratch.decoded, second, receiver);
  writer.Finish();
  finish();
}

}  // namespace mime
