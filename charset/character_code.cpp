// The code a label names.
#include "charset/character_code.h"

namespace charset {

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, so `lower` must already be lower case: a capital in it would never match.
bool EqualsNoCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (LowerAscii(text[i]) != lower[i]) return false;
  return true;
}
}  // namespace

std::optional<CharacterCode> CodeOfLabel(std::string_view label, LabelReach where) {
  // "CP932" gives ShiftJis for ParameterValues but falls through to nullopt for Everywhere; an
  // empty or space-padded label matches no entry.
  for (const CodeLabel& entry : kCodeLabels)
    if (Reaches(entry, where) && EqualsNoCase(label, entry.name)) return entry.code;
  return std::nullopt;
}

}  // namespace charset
