// Encoded words and raw ISO-2022-JP in header text, decoded to Shift_JIS.
#include "mime/header_words.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "codec/code_kind.h"
#include "codec/byte_sink.h"
#include "codec/codec.h"
#include "codec/sjis_conversion.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "charset/unicode_conversion.h"
#include "mime/charset.h"
#include "mime/header_word_runs.h"
#include "mime/raw_header_runs.h"

namespace mime {

namespace {

constexpr std::string_view kJisKanjiIn = "\x1b$B";

// The label "?name?" of an encoded word, for each name of the charset table.
struct Label {
  std::string text;  // searched in any letter case
  CharsetCode code;
};

const std::vector<Label>& Labels() {
  static const std::vector<Label> labels = [] {
    std::vector<Label> made;
    for (const charset::CodeLabel& entry : charset::kCodeLabels) {
      if (!charset::Reaches(entry, charset::LabelReach::Everywhere)) continue;
      std::string label(1, '?');
      label.append(entry.name).append(1, '?');
      made.push_back({std::move(label), DeclaredCode(entry.code)});
    }
    return made;
  }();
  return labels;
}

// Some senders write ISO-2202-JP for ISO-2022-JP on quoted-printable words.
bool DecodeMisspeltJisWords(std::string& text, charset::Unmappable unmappable) {
  if (!text::ContainsNoCase(text, "?ISO-2202-JP?Q?")) return false;
  if (auto unwrapped = pattern::RegSubst("s/=\\?ISO-2202-JP\\?Q\\?([^\\?]*)\\?=/$1/gi", text))
    text = std::move(*unwrapped);
  // The whole text is read as quoted-printable, then as ISO-2022-JP.
  text = codec::decode_quoted_printable_text(text);
  if (auto sjis = codec::convert_to_sjis(codec::kIso2022Jp, text, unmappable)) text = std::move(*sjis);
  return true;
}

}  // namespace

bool RemoveSpacesInBWords(std::string_view text, std::string& output) {
  text = text.substr(0, text.find('\0'));
  if (!text::Contains(text, "=?") || !text::Contains(text, "?=") || !text::ContainsNoCase(text, "?b?"))
    return false;
  // The four states, walked by runs: Outside up to the "=" of "=?"; in the label up to the "b" of
  // "?b?"; then in the payload, where spaces go, up to the "?" of "?=". A state changes on the byte it
  // names, and the byte right after "b" is always in the payload.
  constexpr std::size_t npos = std::string_view::npos;
  const std::size_t n = text.size();
  const auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    std::size_t open = text.find('=', i);
    while (open != npos && at(open + 1) != '?') open = text.find('=', open + 1);
    if (open == npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open + 1 - i));
    i = open + 1;
    std::size_t b = npos;
    for (std::size_t q = text.find('?', i); q != npos; q = text.find('?', q + 1)) {
      if ((at(q + 1) == 'b' || at(q + 1) == 'B') && at(q + 2) == '?') {
        b = q + 1;
        break;
      }
    }
    if (b == npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, b + 1 - i));
    std::size_t close = b + 2 <= n ? text.find('?', b + 2) : npos;
    while (close != npos && at(close + 1) != '=') close = text.find('?', close + 1);
    const std::size_t payloadEnd = close == npos ? n : close;
    for (std::size_t k = b + 1; k < payloadEnd;) {
      const void* space = std::memchr(text.data() + k, ' ', payloadEnd - k);
      const std::size_t run = space != nullptr ? static_cast<std::size_t>(static_cast<const char*>(space) - text.data()) : payloadEnd;
      out.append(text.substr(k, run - k));
      k = run + 1;
    }
    if (close == npos) break;
    out.push_back(text[close]);
    i = close + 1;
  }
  output = std::move(out);
  return true;
}

namespace {

bool IsEightBit(unsigned char b) { return b >= 0x80; }

// Converters of one group of joined words, each reading the group's bytes in the code of its label.
bool ConvertEucGroup(std::string_view bytes, std::string& out, charset::Unmappable unmappable) {
  bytes = codec::until_zero(bytes);
  // The codec finds the real code of the decoded bytes, as it does for a line of words alone.
  if (codec::convert_japanese_text_to(codec::kUnknown, bytes, codec::kShiftJis, out, unmappable) == -1) return false;
  out.resize(codec::until_zero(out).size());
  return true;
}

template <CharsetCode kCode>
bool ConvertUnicodeGroup(std::string_view bytes, std::string& out, charset::Unmappable unmappable) {
  auto converted = ConvertUnicodeText(bytes, kCode, unmappable);
  if (!converted) return false;
  out = std::move(*converted);
  return true;
}

}  // namespace

bool DecodeWordsOfCharset(std::string_view text, std::string& output, CharsetCode code, charset::Unmappable unmappable) {
  text = text.substr(0, text.find('\0'));
  // The words the codec's pass would decode if the code's labels were among its openings; a label
  // elsewhere in the text, or on a word of another encoding, stays as written.
  const std::vector<HeaderWordRun> words = FindHeaderWordRuns(text, code);
  // Earlier steps leave the text between the words in Shift_JIS: the code's words are then read apart
  // from it, so that its bytes are neither detected with theirs nor read in their code.
  const bool eightBitBeside = PlainTextHolds(text, words, IsEightBit);
  if (code == CharsetCode::EucJp && eightBitBeside) {
    return DecodeWordGroupsApart(text, words, ConvertEucGroup, unmappable, output);
  }
  if (code == CharsetCode::EucJp || code == CharsetCode::ShiftJis) {
    // The real code of the collected bytes is detected, and they are converted from it.
    const std::string collected = CollectHeaderWordBytes(text, words);
    std::string converted;
    converted.reserve(collected.size());
    if (codec::convert_japanese_text_to(codec::kUnknown, collected, codec::kShiftJis, converted, unmappable) == -1)
      return false;
    converted.resize(codec::until_zero(converted).size());
    output = std::move(converted);
    return true;
  }
  const WordGroupConverter groupConverter = code == CharsetCode::Utf7 ? ConvertUnicodeGroup<CharsetCode::Utf7> : ConvertUnicodeGroup<CharsetCode::Utf8>;
  // A plus sign between the words would open UTF-7's base64 in the text around them.
  if (code == CharsetCode::Utf7 && PlainTextHolds(text, words, [](unsigned char b) { return b == '+'; })) {
    return DecodeWordGroupsApart(text, words, groupConverter, unmappable, output);
  }
  // The words become raw UTF-7 or UTF-8 bytes, and the whole text goes through that conversion.
  std::string raw = CollectHeaderWordBytes(text, words);
  raw.resize(codec::until_zero(raw).size());
  auto converted = ConvertUnicodeText(raw, code, unmappable);
  if (converted) {
    output = std::move(*converted);
    return true;
  }
  // The whole text is not in the code, when the text beside the words is Shift_JIS already.
  if (!eightBitBeside) return false;
  return DecodeWordGroupsApart(text, words, groupConverter, unmappable, output);
}

namespace {

// The codec pass in its two halves, so that a long text is not held three times over: the words
// decoded and the text's bytes collected (the input can go then), and the collected bytes detected
// and converted to Shift_JIS. Nullopt where the codec's whole pass fails.
std::optional<std::string> CollectHeaderWords(std::string_view text) {
  return codec::decode_header_words(text, codec::kUnknown, charset::Unmappable::Substitute);  // no conversion: the collected bytes
}

std::optional<std::string> ConvertCollected(std::string_view collected, charset::Unmappable unmappable) {
  std::string out;
  out.reserve(collected.size() + collected.size() / 8 + 16);
  if (codec::convert_japanese_text_to(codec::kUnknown, collected, codec::kShiftJis, out, unmappable) == -1)
    return std::nullopt;
  out.resize(codec::until_zero(out).size());
  return out;
}

}  // namespace

bool DecodeHeaderWords(std::string& text, const DecodeOptions& options) {
  std::string decoded;
  if (!DecodeHeaderWordsOf(text, decoded, options)) return false;
  text = std::move(decoded);
  return true;
}

namespace {

// Whether a text written with kept characters may hold one: every kept character begins with the byte
// 85, so a text without that byte holds none.
bool MayHoldKeptCharacter(std::string_view text) {
  return text.find(static_cast<char>(charset::kKeptFirstLead)) != std::string_view::npos;
}

// Follows the texts a pass of the steps writes. The conversions of the two result forms part only at
// a character that cp932 cannot hold, and in the Unicode result's form that character is written as
// a kept character: a pass whose texts never held one wrote the Shift_JIS result's texts, step by step.
class KeptCharacterTrace {
 public:
  void Look(std::string_view written) {
    if (!mayHoldKept_ && MayHoldKeptCharacter(written)) mayHoldKept_ = true;
  }
  bool MayHoldKept() const { return mayHoldKept_; }

 private:
  bool mayHoldKept_ = false;
};

// The raw runs a pass put back into the text of the steps. No step reads a run, so where the steps
// wrote no kept character the two result forms part only in the runs' own conversions.
struct RunsPutBack {
  bool mayHoldKept = false;  // a run was written with a kept character
  std::string steps;         // then: the text the steps wrote, its markers still in place
};

bool DecodeWordSteps(std::string_view text, std::string& decoded, charset::Unmappable unmappable,
                     KeptCharacterTrace& trace);
bool DecodeHeaderWordsOnce(std::string_view text, std::string& decoded, const DecodeOptions& options,
                           KeptCharacterTrace& trace, RunsPutBack* putBack);

}  // namespace

namespace {

// The Unicode result from its pass in the Unicode result's form (`kept`, `keptChanged`): a header's
// steps read their own output again (words of one charset after another, the whole text detected
// anew), and a kept character's bytes are not the geta mark's, so now and then a later step reads the
// text another way. The Unicode result must show the Shift_JIS result's text, so it is checked against
// it, and where they part the Shift_JIS text is taken.
bool SettleAgainstShiftJis(std::string_view text, std::string& kept, bool keptChanged, std::string& decoded,
                           const DecodeOptions& options) {
  DecodeOptions shiftJis = options;
  shiftJis.resultCode = ResultCode::ShiftJis;
  KeptCharacterTrace trace;
  std::string substituted;
  const bool changed = DecodeHeaderWordsOnce(text, substituted, shiftJis, trace, nullptr);
  if (keptChanged == changed && (!changed || unicode::SubstituteKeptCharacters(kept) == substituted)) {
    if (changed) decoded = std::move(kept);
    return changed;
  }
  if (changed) decoded = std::move(substituted);
  return changed;
}

// The Unicode result when its kept characters stand only in raw runs: the Shift_JIS result's pass
// wrote the same text with the runs converted its way, and the two are settled as above.
bool SettleRunsAgainstShiftJis(std::string_view text, std::string& kept, std::string steps, std::string& decoded,
                               const DecodeOptions& options) {
  DecodeOptions shiftJis = options;
  shiftJis.resultCode = ResultCode::ShiftJis;
  const std::optional<RawHeaderRuns> runs = FindRawHeaderRuns(text, shiftJis);
  if (!runs || !PutRawRunsBack(steps, *runs)) return SettleAgainstShiftJis(text, kept, true, decoded, options);
  decoded = unicode::SubstituteKeptCharacters(kept) == steps ? std::move(kept) : std::move(steps);
  return true;
}

}  // namespace

bool DecodeHeaderWordsOf(std::string_view text, std::string& decoded, const DecodeOptions& options) {
  KeptCharacterTrace trace;
  if (options.resultCode != ResultCode::Unicode) return DecodeHeaderWordsOnce(text, decoded, options, trace, nullptr);
  // The pass in the Unicode result's form is the Shift_JIS result's text when no kept character was
  // written on the way; a kept character that a step wrote is checked as DecodeHeaderWordsInBothForms
  // does, and one only in the raw runs by the runs' conversions alone.
  std::string kept;
  RunsPutBack putBack;
  const bool changed = DecodeHeaderWordsOnce(text, kept, options, trace, &putBack);
  if (trace.MayHoldKept()) return SettleAgainstShiftJis(text, kept, changed, decoded, options);
  if (putBack.mayHoldKept) return SettleRunsAgainstShiftJis(text, kept, std::move(putBack.steps), decoded, options);
  if (changed) decoded = std::move(kept);
  return changed;
}

bool DecodeHeaderWordsInBothForms(std::string_view text, std::string& decoded, const DecodeOptions& options) {
  KeptCharacterTrace trace;
  if (options.resultCode != ResultCode::Unicode) return DecodeHeaderWordsOnce(text, decoded, options, trace, nullptr);
  std::string kept;
  const bool changed = DecodeHeaderWordsOnce(text, kept, options, trace, nullptr);
  return SettleAgainstShiftJis(text, kept, changed, decoded, options);
}

namespace {

bool DecodeHeaderWordsOnce(std::string_view text, std::string& decoded, const DecodeOptions& options,
                           KeptCharacterTrace& trace, RunsPutBack* putBack) {
  if (text.empty()) return false;
  const charset::Unmappable unmappable = UnmappableFor(options);
  // Raw text read in a code of its own stands aside as markers while the words are decoded.
  if (text::Contains(text, std::string_view("\x1b", 1)) || std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
      })) {
    if (const std::optional<RawHeaderRuns> runs = FindRawHeaderRuns(text, options)) {
      std::string work;
      if (!DecodeWordSteps(runs->marked, work, unmappable, trace)) {
        work = runs->marked;
        text::NormaliseLineBreaksInPlace(work);
      }
      const bool runsMayHoldKept =
          putBack != nullptr && std::any_of(runs->converted.begin(), runs->converted.end(), MayHoldKeptCharacter);
      std::string steps = runsMayHoldKept ? work : std::string();
      if (PutRawRunsBack(work, *runs)) {
        if (runsMayHoldKept) {
          putBack->mayHoldKept = true;
          putBack->steps = std::move(steps);
        }
        decoded = std::move(work);
        return true;
      }
    }
  }
  return DecodeWordSteps(text, decoded, unmappable, trace);
}

// The steps of the header words over the whole text: spaces in B words, the codec pass, misspelt
// labels, the labels the codec does not know, raw ISO-2022-JP.
bool DecodeWordSteps(std::string_view text, std::string& decoded, charset::Unmappable unmappable,
                     KeptCharacterTrace& trace) {
  // The text as the steps leave it, once one of them has changed it; `text` itself is only read.
  std::string work;
  bool changed = false;
  std::string out;
  const bool spacesGo = text::Contains(text, "=?") && RemoveSpacesInBWords(text, out);
  if (spacesGo) {
    work = std::move(out);
    changed = true;
  }
  // The codec pass runs on every header: it decodes the words it knows, joins adjacent words and
  // brings the whole text to Shift_JIS.
  if (auto collected = CollectHeaderWords(changed ? std::string_view(work) : text)) {
    std::string().swap(work);
    if (auto converted = ConvertCollected(*collected, unmappable)) {
      work = std::move(*converted);
      trace.Look(work);
      changed = true;
    } else if (spacesGo) {
      (void)RemoveSpacesInBWords(text, work);  // the pass failed: back to the text before it
    }
  }
  if (!changed) work.assign(text);
  if (DecodeMisspeltJisWords(work, unmappable)) {
    trace.Look(work);
    changed = true;
  }
  // Labels that the codec does not know, each with the charset its words are in.
  for (const Label& foreign : Labels()) {
    if (foreign.code == CharsetCode::Iso2022Jp || !text::ContainsNoCase(work, foreign.text)) continue;
    if (DecodeWordsOfCharset(work, out, foreign.code, unmappable)) {
      work = std::move(out);
      trace.Look(work);
      changed = true;
    }
  }
  if (text::Contains(work, kJisKanjiIn)) {
    if (auto sjis = codec::convert_to_sjis(codec::kIso2022Jp, work, unmappable)) {
      work = std::move(*sjis);
      trace.Look(work);
      changed = true;
    }
  }
  if (!changed) return false;
  text::NormaliseLineBreaksInPlace(work);
  decoded = std::move(work);
  return true;
}

}  // namespace

}  // namespace mime
