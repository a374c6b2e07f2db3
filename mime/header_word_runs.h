// A header text read as runs the way the codec's pass reads it: plain text and the encoded words it
// decodes, with the words of one charset's labels taken for words as well.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/kept_character.h"
#include "mime/charset.h"

namespace mime {

// One encoded word the codec's pass decodes: `begin` at its "=?", `end` past its "?=".
// The rest of its places follow from those and the label's length ("=?" LABEL "?" E "?" PAYLOAD "?="):
// a line of 100,000 words keeps 24 bytes a word.
struct HeaderWordRun {
  std::size_t begin;
  std::size_t end;
  std::uint16_t labelLength;  // the label's name, without its '?'s
  bool base64;
  bool ofCode;  // labelled with one of the code's names (not one of the codec's own openings)

  std::size_t labelBegin() const { return begin + 1; }               // the label's first '?'
  std::size_t labelEnd() const { return begin + 3 + labelLength; }   // past the label's closing '?'
  std::size_t payloadBegin() const { return labelEnd() + 2; }
  std::size_t payloadEnd() const { return end - 2; }                 // at the closing "?="
};

// The words of `text` in order, as the codec's pass finds them when every label naming `code` is one
// of its openings: an opening without a "?=" after it makes the rest of the text plain.
std::vector<HeaderWordRun> FindHeaderWordRuns(std::string_view text, CharsetCode code);

// Whether a byte of the plain text between the words (not inside them) satisfies `test`.
template <typename Test>
bool PlainTextHolds(std::string_view text, const std::vector<HeaderWordRun>& words, Test test) {
  std::size_t from = 0;
  for (std::size_t w = 0; w <= words.size(); ++w) {
    const std::size_t to = w < words.size() ? words[w].begin : text.size();
    for (std::size_t k = from; k < to; ++k)
      if (test(static_cast<unsigned char>(text[k]))) return true;
    if (w < words.size()) from = words[w].end;
  }
  return false;
}

// Walks the text the way the codec's pass writes it: `plain(byte)` for each byte of plain text it
// keeps, `word(run)` for each word. A run of spaces leaves one space, none between two words and none
// at the end of the text.
template <typename Plain, typename Word>
void WalkHeaderWordRuns(std::string_view text, const std::vector<HeaderWordRun>& words, Plain plain, Word word) {
  bool spacePending = false;
  bool lastWasPlain = true;
  std::size_t w = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (w < words.size() && pos == words[w].begin) {
      const HeaderWordRun& run = words[w++];
      if (spacePending && lastWasPlain) plain(' ');
      spacePending = false;
      word(run);
      lastWasPlain = false;
      pos = run.end;
      continue;
    }
    if (text[pos] == ' ') {
      spacePending = true;
      ++pos;
      continue;
    }
    if (spacePending) plain(' ');
    spacePending = false;
    plain(text[pos]);
    lastWasPlain = true;
    ++pos;
  }
}

// The bytes the codec's pass collects from the text with `words` for its words: the plain text by the
// spaces rule and each word's payload decoded (base64 or quoted-printable), nothing converted.
std::string CollectHeaderWordBytes(std::string_view text, const std::vector<HeaderWordRun>& words);

// Converts the bytes of one group of joined words to Shift_JIS (or the Unicode result's form); false
// when they cannot be read.
using WordGroupConverter = bool (*)(std::string_view bytes, std::string& out, charset::Unmappable unmappable);

// The text with each group of adjacent words (only spaces between them) decoded and converted by
// `convert`, and the plain text between the groups left in its own code; spaces follow the codec's
// pass (a run of spaces leaves one, none between two words, none at the end). A group that `convert`
// turns down stays as written. False (output untouched) when `convert` turns every group down.
bool DecodeWordGroupsApart(std::string_view text, const std::vector<HeaderWordRun>& words,
                           WordGroupConverter convert, charset::Unmappable unmappable, std::string& output);

}  // namespace mime
