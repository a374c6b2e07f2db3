// JIS X 0208 characters as Shift_JIS pairs, the half-width katakana of JIS X 0201 as their full-width
// JIS X 0208 forms, and JIS X 0212 characters as the geta mark or kept: what the ISO-2022-JP, EUC-JP and
// Shift_JIS converters share.
#pragma once
#include "charset/kept_character.h"

namespace charset::jis {

constexpr bool InRange(int b, int low, int high) { return b >= low && b <= high; }

// JIS and EUC bytes to row or cell numbers 1-94; 0 for anything else.
constexpr int JisNumber(int b) { return InRange(b, 0x21, 0x7E) ? b - 0x20 : 0; }
constexpr int EucNumber(int b) { return InRange(b, 0xA1, 0xFE) ? b - 0xA0 : 0; }

struct RowCell {
  int row;
  int cell;
};

// JIS X 0208 row and cell (1-94 each) to the Shift_JIS pair.
constexpr unsigned char SjisLead(int row) {
  return static_cast<unsigned char>(row <= 62 ? (row + 1) / 2 + 0x80 : (row + 1) / 2 + 0xC0);
}
constexpr unsigned char SjisTrail(int row, int cell) {
  if (row % 2 == 1) return static_cast<unsigned char>(cell <= 63 ? cell + 0x3F : cell + 0x40);
  return static_cast<unsigned char>(cell + 0x9E);
}

inline char* PutPair(char* out, RowCell form) {
  out[0] = static_cast<char>(SjisLead(form.row));
  out[1] = static_cast<char>(SjisTrail(form.row, form.cell));
  return out + 2;
}

// The same pair read from tables by the two JIS bytes (21-7E each): the lead by the first byte, the
// trail by the second and the row's parity (the first byte's). For the runs the converters take fast.
struct PairTables {
  unsigned char lead[128] = {};
  unsigned char trail[2][128] = {};
};

constexpr PairTables MakePairTables() {
  PairTables t;
  for (int b = 0x21; b <= 0x7E; ++b) {
    const int n = b - 0x20;
    t.lead[b] = SjisLead(n);
    t.trail[1][b] = SjisTrail(1, n);  // odd rows
    t.trail[0][b] = SjisTrail(2, n);  // even rows
  }
  return t;
}

inline constexpr PairTables kPairs = MakePairTables();

inline char* PutJisPair(char* out, unsigned first, unsigned second) {
  out[0] = static_cast<char>(kPairs.lead[first]);
  out[1] = static_cast<char>(kPairs.trail[first & 1][second]);
  return out + 2;
}

constexpr bool IsJisByte(unsigned b) { return b - 0x21u < 94u; }

inline char* PutGeta(char* out) {
  out[0] = static_cast<char>(0x81);
  out[1] = static_cast<char>(0xAC);
  return out + 2;
}

// A JIS X 0212 character (row and cell 1-94): the geta mark, or kept for a Unicode result.
inline char* PutSupplementary(char* out, int row, int cell, Unmappable unmappable) {
  if (unmappable == Unmappable::Substitute) return PutGeta(out);
  return PutKeptCharacter(out, JisX0212Value(row, cell));
}

// Full-width JIS X 0208 forms of the half-width katakana 21-5F (also written A1-DF): row, cell.
inline constexpr RowCell kFullWidthKana[63] = {
    {1, 3},  {1, 54}, {1, 55}, {1, 2},  {1, 6},  {5, 82}, {5, 1},  {5, 3},  {5, 5},  // 。「」、・ヲァィゥ
    {5, 7},  {5, 9},  {5, 67}, {5, 69}, {5, 71}, {5, 35}, {1, 28},                    // ェォャュョッー
    {5, 2},  {5, 4},  {5, 6},  {5, 8},  {5, 10},                                      // アイウエオ
    {5, 11}, {5, 13}, {5, 15}, {5, 17}, {5, 19},                                      // カキクケコ
    {5, 21}, {5, 23}, {5, 25}, {5, 27}, {5, 29},                                      // サシスセソ
    {5, 31}, {5, 33}, {5, 36}, {5, 38}, {5, 40},                                      // タチツテト
    {5, 42}, {5, 43}, {5, 44}, {5, 45}, {5, 46},                                      // ナニヌネノ
    {5, 47}, {5, 50}, {5, 53}, {5, 56}, {5, 59},                                      // ハヒフヘホ
    {5, 62}, {5, 63}, {5, 64}, {5, 65}, {5, 66},                                      // マミムメモ
    {5, 68}, {5, 70}, {5, 72},                                                        // ヤユヨ
    {5, 73}, {5, 74}, {5, 75}, {5, 76}, {5, 77},                                      // ラリルレロ
    {5, 79}, {5, 83}, {1, 11}, {1, 12},                                               // ワン゛゜
};

constexpr bool IsKana(int b) { return InRange(b, 0x21, 0x5F) || InRange(b, 0xA1, 0xDF); }

constexpr RowCell FullWidthKana(int kana) { return kFullWidthKana[(kana & 0x7F) - 0x21]; }

// ｶ to ﾄ and ﾊ to ﾎ take the voiced mark; ﾊ to ﾎ also the semi-voiced one.
constexpr bool IsVoiceable(int kana) {
  const int low = kana & 0x7F;
  return InRange(low, 0x36, 0x44) || InRange(low, 0x4A, 0x4E);
}
constexpr bool IsSemiVoiceable(int kana) { return InRange(kana & 0x7F, 0x4A, 0x4E); }

// The full-width form of `kana` combined with the mark `mark` when it is one (0xDE voiced, 0xDF
// semi-voiced; with `sevenBitMarks` also 5E and 5F); `combined` says whether it was.
constexpr RowCell KanaWithMark(int kana, int mark, bool sevenBitMarks, bool& combined) {
  RowCell form = FullWidthKana(kana);
  combined = true;
  if (IsVoiceable(kana) && (mark == 0xDE || (sevenBitMarks && mark == 0x5E))) form.cell += 1;
  else if (IsSemiVoiceable(kana) && (mark == 0xDF || (sevenBitMarks && mark == 0x5F))) form.cell += 2;
  else combined = false;
  return form;
}

}  // namespace charset::jis
