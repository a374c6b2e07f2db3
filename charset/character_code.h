// The character codes text is read in, and the one table of the labels that name them.
#pragma once
#include <optional>
#include <string_view>

namespace charset {

// Each code has one converter, in the file named after it.
enum class CharacterCode {
  Iso2022Jp,  // iso2022jp_converter.h
  EucJp,      // euc_jp_converter.h
  ShiftJis,   // shift_jis_converter.h (cp932)
  Utf7,       // utf7_converter.h
  Utf8,       // utf8_converter.h
};

// Where a label is recognised. The names of Windows' Shift_JIS are known only to RFC 2231 values: a
// body or an encoded word so labelled is read as one under a label outside the table.
enum class LabelReach { Everywhere, ParameterValues };

struct CodeLabel {
  std::string_view name;  // lower case
  CharacterCode code;
  LabelReach reach;
};

// Every label of every code. The labels reached everywhere come first, in the order a search of a
// header line tries them.
inline constexpr CodeLabel kCodeLabels[] = {
    {"iso-2022-jp", CharacterCode::Iso2022Jp, LabelReach::Everywhere},
    {"utf-7", CharacterCode::Utf7, LabelReach::Everywhere},
    {"unicode-1-1-utf-7", CharacterCode::Utf7, LabelReach::Everywhere},
    {"utf-8", CharacterCode::Utf8, LabelReach::Everywhere},
    {"euc-jp", CharacterCode::EucJp, LabelReach::Everywhere},
    {"shift_jis", CharacterCode::ShiftJis, LabelReach::Everywhere},
    {"shift-jis", CharacterCode::ShiftJis, LabelReach::Everywhere},
    {"cp932", CharacterCode::ShiftJis, LabelReach::ParameterValues},
    {"windows-31j", CharacterCode::ShiftJis, LabelReach::ParameterValues},
    {"x-sjis", CharacterCode::ShiftJis, LabelReach::ParameterValues},
};

// Whether a label of `reach` is read where `where` is asked for.
constexpr bool Reaches(const CodeLabel& label, LabelReach where) {
  return label.reach == LabelReach::Everywhere || label.reach == where;
}

// The code a whole label names (in any letter case), for a reader of `where`.
std::optional<CharacterCode> CodeOfLabel(std::string_view label, LabelReach where);

}  // namespace charset
