// Perl-style pattern matching and substitution over Shift_JIS text.
// Patterns are written "/expr/flags" and substitutions "s/expr/replacement/flags". Flags: k (Shift_JIS,
// a double-byte character is one character), m (^ after every LF, $ before every LF and at the end),
// i (ignore ASCII case), g (replace every match). "." never matches LF; \w is [A-Za-z0-9_].
// A match never starts on the second byte of a kanji under k, and a lead byte that ends the target
// without its second byte is one character there.
// Every function may be called from several threads at once: compiled patterns are shared read-only,
// and each call keeps its match state and its result to itself.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pattern {

// Prepares the engine (once per process; later calls only report); false, with a message naming the
// library, when it cannot run.
bool Initialise(std::string* error = nullptr);

// True when the pattern matches the target (up to its first NUL). False on no match or a malformed
// pattern.
bool RegMatch(std::string_view pattern, std::string_view target);

// The whole target (up to its first NUL) with the substitutions made, when at least one was made;
// nullopt when nothing matched or the command is malformed.
std::optional<std::string> RegSubst(std::string_view command, std::string_view target);

}  // namespace pattern
