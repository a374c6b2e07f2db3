// Conversion of ISO-2022-JP, EUC-JP and Shift_JIS text to clean Shift_JIS, line breaks as LF.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "codec/byte_sink.h"
#include "codec/kept_character.h"

// C-style contract: `text` is zero-terminated; `out` has `capacity` bytes, terminating zero included,
// and is cleared whole before anything is written. source_kind is a codec::CodeKind (-1 detects).
// Only target kind 4 (Shift_JIS) is offered; any other target returns -1.
// Returns 1 converted, 0 copied unchanged (short line-break text or ASCII source), -1 failure.
int convert_japanese_text(int source_kind, const char* text, int target_kind, char* out, std::size_t capacity);

namespace codec {
// Same conversion without a size limit, appending to `out` (nothing is cleared). Returns what
// convert_japanese_text would return given a buffer large enough for any result.
// `text` is taken up to its first zero byte, as the C contract sees it.
int convert_japanese_text_to(int source_kind, std::string_view text, int target_kind, std::string& out,
                             Unmappable unmappable = Unmappable::Substitute);

// The conversion both forms share: writes into `sink` (which the caller has cleared) and returns
// what convert_japanese_text returns. `text` is used whole; callers cut it at its first zero byte.
// JIS X 0212 characters become the geta mark, or are kept for a Unicode result.
int convert_japanese_text_into(int source_kind, std::string_view text, int target_kind, ByteSink& sink,
                               Unmappable unmappable = Unmappable::Substitute);
}  // namespace codec

namespace codec {

// ISO-2022-JP and EUC-JP to Shift_JIS in pieces: for the whole text, the bytes convert_japanese_text
// gives (source kind 2 or 3, target 4; a text longer than two bytes, without zero bytes), with every
// line break written as CR LF.
class StreamingJapaneseConverter {
 public:
  enum class Source { Iso2022Jp, EucJp };
  explicit StreamingJapaneseConverter(Source source, Unmappable unmappable = Unmappable::Substitute)
      : source_(source), unmappable_(unmappable) {}

  // Bytes `out` must have room for to take one piece of `n` bytes (a kept JIS X 0212 character takes
  // six bytes for two).
  static constexpr std::size_t room_for(std::size_t n) { return 3 * n + 8; }

  // Converts the next `n` bytes of the text into `out`; returns the end of what was written.
  char* convert(const char* text, std::size_t n, char* out);

  // The end of the text: writes what a character left open gives (room_for(0) bytes).
  char* finish(char* out);

 private:
  char* feed_iso2022jp(int c, char* out);
  char* feed_euc_jp(int c, char* out);
  char* put_supplementary_pair(char* out, int row, int cell) const;

  Source source_;
  Unmappable unmappable_;
  int mode_ = 7;        // an ISO-2022-JP mode, as set by escape sequences and SO / SI
  int wait_ = 0;        // what the next byte completes (0: nothing, a new character starts)
  int first_ = 0;       // the first byte of a character in the making
  bool after_cr_ = false;
};

}  // namespace codec
