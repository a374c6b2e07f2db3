// Decoder of RFC 2047 encoded words in Japanese header texts: five fixed openings (base64 or
// quoted-printable), spaces between encoded words dropped, and on request the collected bytes
// detected and converted to Shift_JIS.
#include "codec/header_word_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "codec/code_kind.h"
#include "codec/sjis_conversion.h"
#include "codec/transfer_decoding.h"

namespace {

enum class WordEncoding { kBase64, kQuotedPrintable };

struct Opening {
  std::string_view text;
  WordEncoding encoding;
};

// Tried in this order; the charset named only picks the opening, not the conversion.
constexpr Opening kOpenings[] = {
    {"=?ISO-2022-JP?B?", WordEncoding::kBase64},
    {"=?JAPANESE_EUC?B?", WordEncoding::kBase64},
    {"=?SHIFT_JIS?B?", WordEncoding::kBase64},
    {"=?ISO-8859-1?Q?", WordEncoding::kQuotedPrintable},
    {"=?ISO-2022-JP?Q?", WordEncoding::kQuotedPrintable},
};

unsigned char ascii_upper(unsigned char b) { return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 0x20) : b; }

bool starts_with_no_case(std::string_view text, std::size_t pos, std::string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_upper(static_cast<unsigned char>(text[pos + i])) != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

const Opening* opening_at(std::string_view text, std::size_t pos) {
  for (const Opening& opening : kOpenings) {
    if (starts_with_no_case(text, pos, opening.text)) return &opening;
  }
  return nullptr;
}

bool is_converting_target(int target_kind) {
  return target_kind == codec::kIso2022Jp || target_kind == codec::kEucJp || target_kind == codec::kShiftJis;
}

}  // namespace

namespace codec {

int decode_mime_header_into(std::string_view text, int target_kind, ByteSink& sink, charset::Unmappable unmappable) {
  bool space_pending = false;
  bool last_was_plain = true;
  // No "?=" starts at or after this position: an opening there stays plain text without a search,
  // which keeps a text full of unclosed openings linear.
  std::size_t no_close_from = std::string_view::npos;

  std::size_t pos = 0;
  while (pos < text.size() && !sink.full()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b == ' ') {
      space_pending = true;  // a run of spaces leaves one
      ++pos;
      continue;
    }
    if (b == '=') {
      if (const Opening* opening = opening_at(text, pos)) {
        const std::size_t content = pos + opening->text.size();
        const std::size_t close = content >= no_close_from ? std::string_view::npos : text.find("?=", content);
        if (close == std::string_view::npos) {
          // An opening that is never closed is plain text, and so is everything after it.
          no_close_from = std::min(no_close_from, content);
        } else {
          // Spaces between two encoded words vanish; one after plain text stays.
          if (space_pending && last_was_plain) sink.put(' ');
          space_pending = false;
          const std::string_view word = text.substr(content, close - content);
          if (sink.capacity_left() < minimum_decode_capacity(word.size())) return -1;
          if (opening->encoding == WordEncoding::kBase64) decode_base64_into(word, sink);
          else decode_quoted_printable_into(word, sink);
          last_was_plain = false;
          pos = close + 2;
          continue;
        }
      }
    }
    if (space_pending) sink.put(' ');
    space_pending = false;
    sink.put(b);
    last_was_plain = true;
    ++pos;
  }
  // A space still pending at the end is dropped.

  if (is_converting_target(target_kind)) {
    // The conversion sees the collected bytes up to the first zero byte, as a zero-terminated copy.
    const std::string collected(until_zero(sink.written()));
    sink.reset();
    if (convert_japanese_text_into(kUnknown, collected, target_kind, sink, unmappable) == -1) {
      sink.reset();
      return -1;
    }
  }
  return 1;
}

}  // namespace codec

int decode_mime_header(const char* text, char* out, std::size_t capacity, int target_kind) {
  if (text == nullptr || out == nullptr) return -1;
  std::memset(out, 0, capacity);
  codec::ByteSink sink(out, capacity);
  try {
    return codec::decode_mime_header_into(text, target_kind, sink, charset::Unmappable::Substitute);
  } catch (const std::bad_alloc&) {
    sink.reset();
    return -1;
  }
}
