// Perl-style pattern matching and substitution over Shift_JIS text.
// Patterns are written "/expr/flags" and substitutions "s/expr/replacement/flags". Flags: k (Shift_JIS,
// a double-byte character is one character), m (^ after every LF, $ before every LF and at the end),
// i (ignore ASCII case), g (replace every match). "." never matches LF; \w is [A-Za-z0-9_].
// A match never starts on the second byte of a kanji under k.
// Each distinct pattern is compiled once and kept.
#pragma once
#include <string>
#include <string_view>

namespace pattern {

// Prepares the engine; false (with a message naming the library) when it cannot run.
bool Initialise(std::string* error = nullptr);

// True when the pattern matches the target (up to its first NUL). False on no match or a malformed
// pattern.
bool RegMatch(std::string_view pattern, std::string_view target);

// True when at least one substitution was made; RegResult() then holds the whole resulting text.
// RegResult() is emptied at the start of every call.
bool RegSubst(std::string_view command, std::string_view target);
const std::string& RegResult();

}  // namespace pattern
