// A header text read as runs the way the codec's pass reads it.
#include "mime/header_word_runs.h"

#include "codec/transfer_decoding.h"

namespace mime {

namespace {

// Scans a header text once, left to right, and records each encoded word as offsets into it; the
// decoding functions then walk those offsets instead of parsing again. One of them joins plain
// text and decoded payloads into a single byte string, the other converts each group of adjacent
// words by itself. Both need the very text the runs were found in, since a run holds positions and
// no characters.
struct Opening {
  std::string_view label;  // between "=?" and the encoding letter's "?"
  bool base64;
  bool ofCode;
};

// The codec's own openings, tried in its order.
constexpr Opening kCodecOpenings[] = {
    {"ISO-2022-JP", true, false}, {"JAPANESE_EUC", true, false}, {"SHIFT_JIS", true, false},
    {"ISO-8859-1", false, false}, {"ISO-2022-JP", false, false},
};

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

bool SameNoCase(std::string_view text, std::size_t at, std::string_view word) {
  // The subtraction would wrap if `at` lay past the end; OpensWith prevents that by testing each
  // piece only after the one before it has matched.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (AsciiUpper(text[at + i]) != AsciiUpper(word[i])) return false;
  return true;
}

// "=?" label "?" letter "?" at `at`.
bool OpensWith(std::string_view text, std::size_t at, std::string_view label, bool base64) {
  if (!SameNoCase(text, at, "=?") || !SameNoCase(text, at + 2, label)) return false;
  const std::size_t tail = at + 2 + label.size();
  return SameNoCase(text, tail, base64 ? "?B?" : "?Q?");
}

}  // namespace

std::vector<HeaderWordRun> FindHeaderWordRuns(std::string_view text, CharsetCode code) {
  // The first match wins, so a label and letter also listed here are recorded with ofCode false.
  std::vector<Opening> openings(std::begin(kCodecOpenings), std::end(kCodecOpenings));
  for (const charset::CodeLabel& entry : charset::kCodeLabels) {
    if (!charset::Reaches(entry, charset::LabelReach::Everywhere) || DeclaredCode(entry.code) != code) continue;
    openings.push_back({entry.name, true, true});
    openings.push_back({entry.name, false, true});
  }
  std::vector<HeaderWordRun> words;
  // Lowest offset from which a search found no "?=". Later openings skip the search, so many
  // unclosed ones don't each rescan the rest.
  std::size_t noCloseFrom = std::string_view::npos;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Opening* found = nullptr;
    if (text[pos] == '=') {
      for (const Opening& opening : openings) {
        if (OpensWith(text, pos, opening.label, opening.base64)) {
          found = &opening;
          break;
        }
      }
    }
    if (found == nullptr) {
      ++pos;
      continue;
    }
    const std::size_t labelEnd = pos + 2 + found->label.size() + 1;
    const std::size_t content = labelEnd + 2;
    // In "=?UTF-8?Q?=41?=" at 0, labelEnd is 8 and content 10. Searching from 10 finds the close
    // at 14; from 9, the letter's "?" and the payload's "=" would pass for it.
    const std::size_t close = content >= noCloseFrom ? std::string_view::npos : text.find("?=", content);
    if (close == std::string_view::npos) {
      noCloseFrom = std::min(noCloseFrom, content);
      ++pos;
      continue;
    }
    words.push_back({pos, close + 2, static_cast<std::uint16_t>(found->label.size()), found->base64, found->ofCode});
    // Resuming past the close keeps the runs ordered and disjoint, as the walk needs to meet each
    // begin.
    pos = close + 2;
  }
  return words;
}

namespace {

void DecodePayload(std::string_view text, const HeaderWordRun& word, codec::ByteSink& sink) {
  const std::string_view payload = text.substr(word.payloadBegin(), word.payloadEnd() - word.payloadBegin());
  if (word.base64) (void)codec::decode_base64_into(payload, sink);
  else (void)codec::decode_quoted_printable_into(payload, sink);
}

}  // namespace

std::string CollectHeaderWordBytes(std::string_view text, const std::vector<HeaderWordRun>& words) {
  std::string out;
  out.reserve(text.size());  // the decoded words are never longer than their text
  codec::ByteSink sink(out);
  WalkHeaderWordRuns(
      text, words, [&](char c) { out.push_back(c); }, [&](const HeaderWordRun& word) { DecodePayload(text, word, sink); });
  return out;
}

bool DecodeWordGroupsApart(std::string_view text, const std::vector<HeaderWordRun>& words,
                           WordGroupConverter convert, charset::Unmappable unmappable, std::string& output) {
  std::string out;
  out.reserve(text.size());
  std::string bytes;  // the decoded bytes of the group being read
  std::size_t groupBegin = 0;
  std::size_t groupEnd = 0;
  bool inGroup = false;
  bool anyConverted = false;
  // The group is converted as one string, so a character split across two words is whole again. If
  // refused, its original text returns, inner spaces included.
  const auto flush = [&] {
    if (!inGroup) return;
    std::string converted;
    if (convert(bytes, converted, unmappable)) {
      out.append(converted);
      anyConverted = true;
    } else out.append(text.substr(groupBegin, groupEnd - groupBegin));
    bytes.clear();
    inGroup = false;
  };
  WalkHeaderWordRuns(
      text, words,
      [&](char c) {
        // Spaces between two words never reach this callback, so only real plain text ends a
        // group.
        flush();
        out.push_back(c);
      },
      [&](const HeaderWordRun& word) {
        if (!inGroup) groupBegin = word.begin;
        inGroup = true;
        groupEnd = word.end;
        codec::ByteSink sink(bytes);
        DecodePayload(text, word, sink);
      });
  // A text ending in a word has no plain byte after it to close the last group.
  flush();
  if (!anyConverted) return false;
  output = std::move(out);
  return true;
}

}  // namespace mime
