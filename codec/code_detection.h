// Character-code detection: names the Japanese code of a byte string in one pass.
#pragma once
#include <cstddef>

// Detailed result (0..21, or -1 for unknown): see code_short_name() for what each value means.
int detect_japanese_code(const char* text, std::size_t length);

// Reduces a detailed result to a conversion kind: -1 unknown, 0 EUC-JP/Shift_JIS undecided, 1 ASCII,
// 2 ISO-2022-JP, 3 EUC-JP, 4 Shift_JIS, 5 broken, 6 binary.
int code_kind_of(int code);

// The short ("newjis") and long ("JIS X 0208-1983") descriptions of a detailed result.
const char* code_short_name(int code);
const char* code_long_name(int code);
