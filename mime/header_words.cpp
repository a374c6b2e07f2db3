// Encoded words and raw ISO-2022-JP in header text, decoded to Shift_JIS.
#include "mime/header_words.h"

#include <exception>
#include <optional>
#include <vector>

#include "codec/code_kind.h"
#include "codec/codec.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "mime/charset.h"

namespace mime {

namespace {

constexpr std::string_view kJisKanjiIn = "\x1b$B";
constexpr std::string_view kCodecLabel = "?ISO-2022-JP?";

// The label "?name?" of an encoded word, for each name of the charset table.
struct Label {
  std::string text;  // searched in any letter case
  CharsetCode code;
};

const std::vector<Label>& Labels() {
  static const std::vector<Label> labels = [] {
    std::vector<Label> made;
    for (const CharsetName& entry : kCharsetNames) {
      std::string label(1, '?');
      label.append(entry.name).append(1, '?');
      made.push_back({std::move(label), entry.code});
    }
    return made;
  }();
  return labels;
}

// Some senders write ISO-2202-JP for ISO-2022-JP on quoted-printable words.
bool DecodeMisspeltJisWords(std::string& text) {
  if (!text::ContainsNoCase(text, "?ISO-2202-JP?Q?")) return false;
  if (pattern::RegSubst("s/=\\?ISO-2202-JP\\?Q\\?([^\\?]*)\\?=/$1/gi", text)) text = pattern::RegResult();
  // The whole text is read as quoted-printable, then as ISO-2022-JP.
  text = codec::decode_quoted_printable_text(text);
  if (auto sjis = codec::convert_to_sjis(codec::kIso2022Jp, text)) text = std::move(*sjis);
  return true;
}

}  // namespace

bool RemoveSpacesInBWords(std::string_view text, std::string& output) {
  text = text.substr(0, text.find('\0'));
  if (!text::Contains(text, "=?") || !text::Contains(text, "?=") || !text::ContainsNoCase(text, "?b?"))
    return false;
  enum class State { Outside, InLabel, AtB, InPayload };
  State state = State::Outside;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char cur = text[i];
    const char prev = i > 0 ? text[i - 1] : '\0';
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case State::Outside:
        if (cur == '=' && next == '?') state = State::InLabel;
        break;
      case State::InLabel:
        if ((cur == 'b' || cur == 'B') && prev == '?' && next == '?') state = State::AtB;
        break;
      case State::AtB:
        state = State::InPayload;
        break;
      case State::InPayload:
        if (cur == '?' && next == '=') state = State::Outside;
        break;
    }
    if (cur == ' ' && (state == State::AtB || state == State::InPayload)) continue;
    out.push_back(cur);
  }
  output = std::move(out);
  return true;
}

bool DecodeWordsOfCharset(std::string_view text, std::string& output, CharsetCode code) {
  std::string copy(text.substr(0, text.find('\0')));
  // Every label of the code's names becomes the one the codec knows (ISO-2022-JP's own stays).
  if (code != CharsetCode::Iso2022Jp) {
    for (const Label& label : Labels())
      if (label.code == code) (void)text::ReplaceAllNoCase(copy, label.text, kCodecLabel);
  }
  if (code == CharsetCode::EucJp || code == CharsetCode::ShiftJis) {
    // The codec finds the real code of the decoded bytes and converts them.
    auto decoded = codec::decode_header_words(copy, codec::kShiftJis);
    if (!decoded) return false;
    output = std::move(*decoded);
    return true;
  }
  // The words become raw UTF-7 or UTF-8 bytes, and the whole text goes through that conversion.
  auto raw = codec::decode_header_words(copy, codec::kUnknown);
  if (!raw) return false;
  auto converted = ConvertUnicodeText(*raw, code);
  if (!converted) return false;
  output = std::move(*converted);
  return true;
}

bool DecodeHeaderWords(std::string& text) {
  if (text.empty()) return false;
  try {
    std::string work = text;
    bool changed = false;
    std::string out;
    if (text::Contains(work, "=?") && RemoveSpacesInBWords(work, out)) {
      work = std::move(out);
      changed = true;
    }
    // The codec pass runs on every header: it decodes the words it knows, joins adjacent words and
    // brings the whole text to Shift_JIS.
    if (auto decoded = codec::decode_header_words(work, codec::kShiftJis)) {
      work = std::move(*decoded);
      changed = true;
    }
    if (DecodeMisspeltJisWords(work)) changed = true;
    // Labels that the codec does not know, each with the charset its words are in.
    for (const Label& foreign : Labels()) {
      if (foreign.code == CharsetCode::Iso2022Jp || !text::ContainsNoCase(work, foreign.text)) continue;
      if (DecodeWordsOfCharset(work, out, foreign.code)) {
        work = std::move(out);
        changed = true;
      }
    }
    if (text::Contains(work, kJisKanjiIn)) {
      if (auto sjis = codec::convert_to_sjis(codec::kIso2022Jp, work)) {
        work = std::move(*sjis);
        changed = true;
      }
    }
    if (!changed) return false;
    text = text::NormaliseLineBreaks(work);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace mime
