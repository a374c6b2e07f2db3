// Parameter values in the extended form of RFC 2231.
#include "mime/extended_parameters.h"

#include <algorithm>
#include <map>

#include "charset/character_code.h"
#include "codec/code_kind.h"
#include "codec/codec.h"
#include "charset/unicode_conversion.h"

namespace mime {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A token character of a parameter name (RFC 2045), without "*", which marks the extended form.
bool IsNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b <= 0x20 || b >= 0x7F) return false;
  return std::string_view("()<>@,;:\\\"/[]?=*").find(c) == std::string_view::npos;
}

// ASCII letters in lower case; names and charset labels are ASCII.
std::string LowerAscii(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%E8%B3" -> bytes; a "%" not followed by two hex digits stands for itself.
void AppendPercentDecoded(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
}

struct Piece {
  std::string name;
  std::string lowerName;
  int number = -1;        // -1: unnumbered ("name*=")
  bool extended = false;  // percent-encoded (a "*" before "=")
  std::string_view value;  // quotes removed
  std::size_t begin = 0, end = 0;
};

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Whether a parameter may start at `pos`: after a ";", white space or a line break, on any line
// (a damaged header may put one on a line of its own, after a stray byte and a space, say).
bool MayStartParameter(std::string_view text, std::size_t pos) {
  return pos > 0 && (text[pos - 1] == ';' || IsSpace(text[pos - 1])) && IsNameChar(text[pos]);
}

// Reads a parameter at `pos`. Only the extended form counts; `end` is where the parameter ends
// either way. A quoted value ends at its closing quote on the same line: a quote still open at the
// line's end gives no value, and the parameter is not read.
std::optional<Piece> ReadPiece(std::string_view text, std::size_t pos, std::size_t& end) {
  Piece piece;
  piece.begin = pos;
  std::size_t i = pos;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  end = i;
  if (i == pos || i >= text.size() || text[i] != '*') return std::nullopt;
  piece.name.assign(text.substr(pos, i - pos));
  ++i;
  if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    int number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (number < 100000) number = number * 10 + (text[i] - '0');
      ++i;
    }
    piece.number = number;
    if (i < text.size() && text[i] == '*') {
      piece.extended = true;
      ++i;
    }
  } else {
    piece.extended = true;  // "name*=" always carries charset'language'
  }
  if (i >= text.size() || text[i] != '=') return std::nullopt;
  ++i;
  if (i < text.size() && text[i] == '"') {
    std::size_t close = i + 1;
    while (close < text.size() && text[close] != '"' && !IsLineBreak(text[close])) ++close;
    if (close >= text.size() || text[close] != '"') {
      end = i + 1;
      return std::nullopt;
    }
    piece.value = text.substr(i + 1, close - i - 1);
    i = close + 1;
  } else {
    const std::size_t start = i;
    while (i < text.size() && text[i] != ';' && !IsSpace(text[i])) ++i;
    piece.value = text.substr(start, i - start);
  }
  end = i;
  piece.end = i;
  piece.lowerName = LowerAscii(piece.name);
  return piece;
}

}  // namespace

std::vector<ExtendedParameter> FindExtendedParameters(std::string_view header) {
  std::vector<Piece> pieces;
  for (std::size_t pos = 1; pos < header.size();) {
    if (!MayStartParameter(header, pos)) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    if (auto piece = ReadPiece(header, pos, end)) pieces.push_back(std::move(*piece));
    pos = std::max(pos + 1, end);
  }

  // Group by name, in the order the names first appear.
  std::vector<ExtendedParameter> found;
  std::vector<std::string> names;
  for (const Piece& p : pieces)
    if (std::find(names.begin(), names.end(), p.lowerName) == names.end()) names.push_back(p.lowerName);

  for (const std::string& lowerName : names) {
    std::map<int, const Piece*> numbered;
    const Piece* unnumbered = nullptr;
    for (const Piece& p : pieces) {
      if (p.lowerName != lowerName) continue;
      if (p.number < 0) {
        if (unnumbered == nullptr) unnumbered = &p;
      } else {
        numbered.emplace(p.number, &p);  // a repeated number: the first one counts
      }
    }
    // Numbered pieces, from 0 without a gap.
    std::vector<const Piece*> chain;
    for (int n = 0; numbered.count(n) != 0; ++n) chain.push_back(numbered[n]);
    const bool useNumbered = !chain.empty();
    if (!useNumbered && unnumbered == nullptr) continue;

    // An extended opening piece without charset'language' is not in the extended form after all.
    const Piece& opening = useNumbered ? *chain.front() : *unnumbered;
    if (opening.extended && std::count(opening.value.begin(), opening.value.end(), '\'') < 2) continue;

    ExtendedParameter parameter;
    parameter.name = opening.name;
    if (!useNumbered) chain = {unnumbered};
    for (std::size_t k = 0; k < chain.size(); ++k) {
      std::string_view value = chain[k]->value;
      if (k == 0 && chain[k]->extended) {
        // charset'language'text
        const std::size_t first = value.find('\'');
        const std::size_t second = value.find('\'', first + 1);
        parameter.charset.assign(value.substr(0, first));
        value = value.substr(second + 1);
      }
      if (chain[k]->extended)
        AppendPercentDecoded(value, parameter.bytes);
      else
        parameter.bytes.append(value);
    }
    std::vector<const Piece*> inText(chain.begin(), chain.end());
    std::sort(inText.begin(), inText.end(), [](const Piece* a, const Piece* b) { return a->begin < b->begin; });
    for (std::size_t k = 0; k < inText.size(); ++k) {
      parameter.pieces.emplace_back(inText[k]->begin, inText[k]->end);
      if (inText[k] == &opening) parameter.opening = k;
    }
    found.push_back(std::move(parameter));
  }
  return found;
}

std::optional<std::string> ConvertNamedCharset(std::string_view charset, std::string_view bytes,
                                               const DecodeOptions& options) {
  const charset::Unmappable unmappable = UnmappableFor(options);
  bytes = bytes.substr(0, bytes.find('\0'));
  if (charset.empty() || LowerAscii(charset) == "us-ascii") return std::string(bytes);
  const std::optional<charset::CharacterCode> code = charset::CodeOfLabel(charset, charset::LabelReach::ParameterValues);
  if (!code) return std::nullopt;
  switch (*code) {
    case charset::CharacterCode::ShiftJis: return std::string(bytes);
    case charset::CharacterCode::Utf8: return unicode::Utf8ToCp932(bytes, unmappable);
    case charset::CharacterCode::Iso2022Jp:
    case charset::CharacterCode::EucJp: {
      const int kind = *code == charset::CharacterCode::EucJp ? codec::kEucJp : codec::kIso2022Jp;
      if (auto converted = codec::convert_to_sjis(kind, bytes, unmappable)) return converted;
      return std::string(bytes);  // nothing to convert: plain ASCII
    }
    case charset::CharacterCode::Utf7: return std::nullopt;  // not read in parameter values
  }
  return std::nullopt;
}

std::optional<std::string> RewriteExtendedParameters(std::string_view header, const DecodeOptions& options) {
  const std::vector<ExtendedParameter> parameters = FindExtendedParameters(header);
  // Edits as (begin, end, replacement), applied from the back.
  struct Edit {
    std::size_t begin, end;
    std::string replacement;
  };
  std::vector<Edit> edits;
  for (const ExtendedParameter& parameter : parameters) {
    const std::string lowerName = LowerAscii(parameter.name);
    if (lowerName != "name" && lowerName != "filename") continue;
    std::optional<std::string> value = ConvertNamedCharset(parameter.charset, parameter.bytes, options);
    if (!value) continue;
    std::replace_if(value->begin(), value->end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    for (std::size_t k = 0; k < parameter.pieces.size(); ++k) {
      const auto [begin, end] = parameter.pieces[k];
      if (k == parameter.opening) {
        edits.push_back({begin, end, parameter.name + "=\"" + *value + "\""});
      } else {
        // The piece goes with the ";" and the spaces or line break before it.
        std::size_t from = begin;
        while (from > 0 && IsSpace(header[from - 1])) --from;
        if (from > 0 && header[from - 1] == ';') --from;
        edits.push_back({from, end, std::string()});
      }
    }
  }
  if (edits.empty()) return std::nullopt;
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::string out;
  out.reserve(header.size());
  std::size_t copied = 0;
  for (const Edit& edit : edits) {
    if (edit.begin < copied) continue;  // overlapping (cannot happen for well-formed pieces)
    out.append(header.substr(copied, edit.begin - copied));
    out.append(edit.replacement);
    copied = edit.end;
  }
  out.append(header.substr(copied));
  return out;
}

}  // namespace mime
