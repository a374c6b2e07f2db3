// Perl-style matching and substitution on Oniguruma. Commands are parsed and compiled once and kept
// until the program ends; the substitution loop follows Perl's rules for empty matches.
#include "text/pattern.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "codec/sjis_char.h"

// Oniguruma's own UChar and regex_t would clash with ICU's UChar and glibc's <regex.h>.
#define ONIG_ESCAPE_UCHAR_COLLISION
#define ONIG_ESCAPE_REGEX_T_COLLISION
#include <oniguruma.h>

namespace pattern {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// One piece of a replacement text: literal bytes, or the text of a group (group >= 0).
struct Piece {
  std::string literal;
  int group = -1;
};

struct Command {
  OnigRegex regex = nullptr;  // null when the command is malformed
  bool sjis = false;
  bool global = false;
  std::vector<Piece> replacement;

  Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command() {
    if (regex != nullptr) onig_free(regex);
  }
};

// The engine's process-wide state: whether Oniguruma is set up, the compiled commands and the
// result of the last substitution.
class Engine {
 public:
  ~Engine() {
    cache_.clear();
    if (initialised_) onig_end();
  }

  bool EnsureInitialised() {
    if (!initialised_) {
      OnigEncoding encodings[] = {ONIG_ENCODING_SJIS, ONIG_ENCODING_ASCII};
      initialised_ = onig_initialize(encodings, 2) == ONIG_NORMAL;
    }
    return initialised_;
  }

  // The compiled form of `text` ("/expr/flags", or "s/expr/replacement/flags" when `substitution`).
  const Command& Lookup(std::string_view text, bool substitution);

  std::string result;

 private:
  // Commands are program constants, so the cache stays small; the bound only guards against misuse.
  static constexpr std::size_t kMaxCached = 512;

  bool initialised_ = false;
  std::unordered_map<std::string, std::unique_ptr<Command>> cache_;
};

Engine& GetEngine() {
  static Engine engine;
  return engine;
}

// End of the field that starts at `pos`: the position of the next "/" that is not escaped, or npos.
// The walk goes by Shift_JIS characters so that a trail byte 5C is not taken for a backslash.
std::size_t FieldEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '/') return pos;
    if (c == '\\') {
      if (pos + 1 >= text.size()) return npos;
      pos += 1 + codec::sjis_char_length(text, pos + 1);
    } else {
      pos += codec::sjis_char_length(text, pos);
    }
  }
  return npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a replacement text into literals and group references: $1..$9, ${n}, $&, \1..\9, and the
// escapes \n, \r, \t; any other escaped character stands for itself.
std::vector<Piece> ParseReplacement(std::string_view text) {
  std::vector<Piece> pieces;
  auto literal = [&pieces]() -> std::string& {
    if (pieces.empty() || pieces.back().group >= 0) pieces.emplace_back();
    return pieces.back().literal;
  };
  auto group = [&pieces](int n) { pieces.push_back(Piece{{}, n}); };
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (c == '\\' && pos + 1 < text.size()) {
      const char e = text[pos + 1];
      if (IsDigit(e) && e != '0') {
        group(e - '0');
        pos += 2;
        continue;
      }
      const std::size_t len = codec::sjis_char_length(text, pos + 1);
      if (e == 'n') literal() += '\n';
      else if (e == 'r') literal() += '\r';
      else if (e == 't') literal() += '\t';
      else literal().append(text, pos + 1, len);
      pos += 1 + len;
      continue;
    }
    if (c == '$' && pos + 1 < text.size()) {
      const char e = text[pos + 1];
      if (IsDigit(e)) {
        group(e - '0');
        pos += 2;
        continue;
      }
      if (e == '&') {
        group(0);
        pos += 2;
        continue;
      }
      if (e == '{') {
        std::size_t end = pos + 2;
        int n = 0;
        while (end < text.size() && IsDigit(text[end]) && n < 1000) n = n * 10 + (text[end++] - '0');
        if (end > pos + 2 && end < text.size() && text[end] == '}') {
          group(n);
          pos = end + 1;
          continue;
        }
      }
    }
    const std::size_t len = codec::sjis_char_length(text, pos);
    literal().append(text, pos, len);
    pos += len;
  }
  return pieces;
}

// Compiles `expr` with `flags` into `command`; leaves the regex null when either is malformed.
void Compile(std::string_view expr, std::string_view flags, Command& command) {
  OnigOptionType options = ONIG_OPTION_WORD_IS_ASCII;  // \w is [A-Za-z0-9_], as in byte-oriented Perl
  for (const char f : flags) {
    switch (f) {
      case 'k': command.sjis = true; break;
      case 'm': options |= ONIG_OPTION_NEGATE_SINGLELINE; break;  // Perl's /m
      case 's': options |= ONIG_OPTION_MULTILINE; break;          // Perl's /s: "." takes LF too
      case 'i': options |= ONIG_OPTION_IGNORECASE; break;
      case 'x': options |= ONIG_OPTION_EXTEND; break;
      case 'g': command.global = true; break;
      default: return;
    }
  }
  const auto* begin = reinterpret_cast<const OnigUChar*>(expr.data());
  OnigErrorInfo info{};
  OnigRegex regex = nullptr;
  const int r = onig_new(&regex, begin, begin + expr.size(), options,
                         command.sjis ? ONIG_ENCODING_SJIS : ONIG_ENCODING_ASCII, ONIG_SYNTAX_PERL, &info);
  if (r == ONIG_NORMAL) {
    command.regex = regex;
  } else if (regex != nullptr) {
    onig_free(regex);
  }
}

std::unique_ptr<Command> Parse(std::string_view text, bool substitution) {
  auto command = std::make_unique<Command>();
  const std::string_view opening = substitution ? "s/" : "/";
  if (text.substr(0, opening.size()) != opening) return command;
  const std::size_t expr_begin = opening.size();
  const std::size_t expr_end = FieldEnd(text, expr_begin);
  if (expr_end == npos) return command;
  std::size_t flags_begin = expr_end + 1;
  if (substitution) {
    const std::size_t repl_end = FieldEnd(text, flags_begin);
    if (repl_end == npos) return command;
    command->replacement = ParseReplacement(text.substr(flags_begin, repl_end - flags_begin));
    flags_begin = repl_end + 1;
  }
  Compile(text.substr(expr_begin, expr_end - expr_begin), text.substr(flags_begin), *command);
  return command;
}

const Command& Engine::Lookup(std::string_view text, bool substitution) {
  std::string key;
  key.reserve(text.size() + 1);
  key += substitution ? 'S' : 'M';
  key += text;
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    if (cache_.size() >= kMaxCached) cache_.clear();
    it = cache_.emplace(std::move(key), Parse(text, substitution)).first;
  }
  return *it->second;
}

struct RegionDeleter {
  void operator()(OnigRegion* region) const { onig_region_free(region, 1); }
};
using Region = std::unique_ptr<OnigRegion, RegionDeleter>;

// The target as Oniguruma sees it: the bytes up to the first NUL, never a null pointer.
struct Subject {
  explicit Subject(std::string_view target) : text(target.substr(0, target.find('\0'))) {
    static const OnigUChar empty[1] = {0};
    begin = text.empty() ? empty : reinterpret_cast<const OnigUChar*>(text.data());
    end = begin + text.size();
  }
  std::string_view text;
  const OnigUChar* begin;
  const OnigUChar* end;
};

// Offsets of group `n` of the last match, clamped to the text (a lone lead byte at the very end can
// make Oniguruma report one past it); false when the group took no part.
bool GroupSpan(const OnigRegion& region, int n, std::size_t size, std::size_t& b, std::size_t& e) {
  if (n < 0 || n >= region.num_regs || region.beg[n] < 0 || region.end[n] < 0) return false;
  b = std::min(static_cast<std::size_t>(region.beg[n]), size);
  e = std::min(std::max(static_cast<std::size_t>(region.end[n]), b), size);
  return true;
}

void Expand(const std::vector<Piece>& pieces, std::string_view text, const OnigRegion& region,
            std::string& out) {
  for (const Piece& piece : pieces) {
    if (piece.group < 0) {
      out += piece.literal;
      continue;
    }
    std::size_t b = 0;
    std::size_t e = 0;
    if (GroupSpan(region, piece.group, text.size(), b, e)) out.append(text, b, e - b);
  }
}

}  // namespace

bool Initialise(std::string* error) {
  if (GetEngine().EnsureInitialised()) return true;
  if (error != nullptr) *error = "The regular-expression library Oniguruma could not be initialised.";
  return false;
}

bool RegMatch(std::string_view pattern, std::string_view target) {
  Engine& engine = GetEngine();
  if (!engine.EnsureInitialised()) return false;
  const Command& command = engine.Lookup(pattern, false);
  if (command.regex == nullptr) return false;
  const Subject s(target);
  return onig_search(command.regex, s.begin, s.end, s.begin, s.end, nullptr, ONIG_OPTION_NONE) >= 0;
}

bool RegSubst(std::string_view command_text, std::string_view target) {
  Engine& engine = GetEngine();
  engine.result.clear();
  if (!engine.EnsureInitialised()) return false;
  const Command& command = engine.Lookup(command_text, true);
  if (command.regex == nullptr) return false;
  const Subject s(target);
  const std::string_view text = s.text;
  Region region(onig_region_new());
  if (!region) return false;

  std::string out;
  std::size_t count = 0;
  std::size_t pos = 0;
  std::size_t copied = 0;
  bool last_empty = false;
  while (pos <= text.size()) {
    const int r = onig_search(command.regex, s.begin, s.end, s.begin + pos, s.end, region.get(),
                              ONIG_OPTION_NONE);
    if (r == ONIG_MISMATCH) break;
    if (r < 0) return false;  // the engine gave up (e.g. its backtracking limit)
    std::size_t b = 0;
    std::size_t e = 0;
    GroupSpan(*region, 0, text.size(), b, e);
    if (last_empty && b == pos && e == pos) {
      // Perl takes no second empty match where the last one ended: it tries a non-empty match
      // there, and otherwise moves on by one character.
      const int n = onig_match(command.regex, s.begin, s.end, s.begin + pos, region.get(),
                               ONIG_OPTION_FIND_NOT_EMPTY);
      if (n <= 0) {
        if (pos == text.size()) break;
        pos += command.sjis ? codec::sjis_char_length(text, pos) : 1;
        last_empty = false;
        continue;
      }
      GroupSpan(*region, 0, text.size(), b, e);
    }
    b = std::max(b, copied);
    e = std::max(e, b);
    out.append(text, copied, b - copied);
    Expand(command.replacement, text, *region, out);
    copied = e;
    ++count;
    if (!command.global) break;
    last_empty = (b == e);
    pos = e;
  }
  if (count == 0) return false;
  out.append(text, copied);
  engine.result = std::move(out);
  return true;
}

const std::string& RegResult() { return GetEngine().result; }

}  // namespace pattern
