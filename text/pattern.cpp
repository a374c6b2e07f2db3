// Perl-style matching and substitution on Oniguruma. Commands are parsed and compiled once, kept in a
// bounded cache and shared read-only between threads; every search has its own match record. The
// substitution loop follows Perl's rules for empty matches.
#include "text/pattern.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "charset/sjis_char.h"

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

// A parsed and compiled command. It is never changed once built, and Oniguruma lets several threads
// search one regex at once as long as each brings its own region.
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

// End of the field that starts at `pos`: the position of the next "/" that is not escaped, or npos.
// The walk goes by Shift_JIS characters so that a trail byte 5C is not taken for a backslash.
std::size_t FieldEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '/') return pos;
    if (c == '\\') {
      if (pos + 1 >= text.size()) return npos;
      pos += 1 + charset::sjis_char_length(text, pos + 1);
    } else {
      pos += charset::sjis_char_length(text, pos);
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
      const std::size_t len = charset::sjis_char_length(text, pos + 1);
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
    const std::size_t len = charset::sjis_char_length(text, pos);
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

// Oniguruma, set up for the two encodings in use when the object is made and ended when it goes.
class OnigLibrary {
 public:
  OnigLibrary() {
    OnigEncoding encodings[] = {ONIG_ENCODING_SJIS, ONIG_ENCODING_ASCII};
    ready_ = onig_initialize(encodings, 2) == ONIG_NORMAL;
  }
  ~OnigLibrary() {
    if (ready_) onig_end();
  }
  OnigLibrary(const OnigLibrary&) = delete;
  OnigLibrary& operator=(const OnigLibrary&) = delete;

  bool ready() const { return ready_; }

 private:
  bool ready_ = false;
};

// Compiled commands by their text, one map for patterns and one for substitutions. Lookups share the
// lock; a missing command is compiled under the exclusive lock. Commands are handed out as shared
// pointers, so emptying the cache never frees one that a caller is still searching with.
class CommandCache {
 public:
  std::shared_ptr<const Command> Get(std::string_view text, bool substitution) {
    Map& map = substitution ? substitutions_ : patterns_;
    {
      std::shared_lock lock(mutex_);
      if (auto it = map.find(text); it != map.end()) return it->second;
    }
    std::unique_lock lock(mutex_);
    if (auto it = map.find(text); it != map.end()) return it->second;  // compiled meanwhile
    if (map.size() >= kMaxCached) map.clear();
    std::shared_ptr<const Command> command = Parse(text, substitution);
    map.emplace(std::string(text), command);
    return command;
  }

 private:
  // Commands are program constants, so the cache stays small; the bound only guards against misuse.
  static constexpr std::size_t kMaxCached = 512;

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Map = std::unordered_map<std::string, std::shared_ptr<const Command>, TextHash, std::equal_to<>>;

  std::shared_mutex mutex_;
  Map patterns_;
  Map substitutions_;
};

// The library and the cache of one process, made on first use (thread-safely, as a function-local
// static). The library comes first, so it is ended only after the cache has freed every regex.
class Engine {
 public:
  static Engine& Get() {
    static Engine engine;
    return engine;
  }

  bool ready() const { return library_.ready(); }
  std::shared_ptr<const Command> Lookup(std::string_view text, bool substitution) {
    return cache_.Get(text, substitution);
  }

 private:
  Engine() = default;

  OnigLibrary library_;
  CommandCache cache_;
};

struct RegionDeleter {
  void operator()(OnigRegion* region) const { onig_region_free(region, 1); }
};
using Region = std::unique_ptr<OnigRegion, RegionDeleter>;

// The target as Oniguruma searches it: the bytes up to the first NUL, never a null pointer.
//
// Under k, Oniguruma does not take a lead byte that ends the text as a character: "." and classes
// cannot match it and "$" cannot match after it. Such a text is searched in a copy that gives the lead
// byte a second byte, kPad, so the engine reads one whole character there; every offset past the real
// text is clamped back to its end. kPad is no trail byte, so the pair is no valid character that a
// pattern could name, and a match starting on it is not taken.
class Subject {
 public:
  Subject(std::string_view target, bool sjis) : text_(target.substr(0, target.find('\0'))) {
    static constexpr OnigUChar kEmpty[1] = {0};
    if (sjis && EndsWithLoneLeadByte(text_)) {
      padded_.reserve(text_.size() + 1);
      padded_.append(text_).push_back(kPad);
      begin_ = reinterpret_cast<const OnigUChar*>(padded_.data());
      end_ = begin_ + padded_.size();
    } else {
      begin_ = text_.empty() ? kEmpty : reinterpret_cast<const OnigUChar*>(text_.data());
      end_ = begin_ + text_.size();
    }
  }
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  // The real text, and the number of bytes searched (one more when padded).
  std::string_view text() const { return text_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
  std::size_t Clamp(std::size_t offset) const { return std::min(offset, text_.size()); }

  // The length of the searched character at `pos` (a character boundary below size()).
  std::size_t CharLength(std::size_t pos, bool sjis) const {
    if (!sjis) return 1;
    if (padded() && pos + 1 == text_.size()) return 2;  // the lone lead byte with its added byte
    return charset::sjis_char_length(text_, pos);
  }

  // Searches from `pos` to the end; the result of onig_search.
  int Search(OnigRegex regex, std::size_t pos, OnigRegion* region) const {
    int r = onig_search(regex, begin_, end_, begin_ + pos, end_, region, ONIG_OPTION_NONE);
    if (r >= 0 && padded() && static_cast<std::size_t>(r) == text_.size())
      r = onig_search(regex, begin_, end_, end_, end_, region, ONIG_OPTION_NONE);  // only the end is left
    return r;
  }

  // Whether `regex` matches a non-empty text right at `pos`.
  bool MatchesNonEmptyAt(OnigRegex regex, std::size_t pos, OnigRegion* region) const {
    return onig_match(regex, begin_, end_, begin_ + pos, region, ONIG_OPTION_FIND_NOT_EMPTY) > 0;
  }

 private:
  static constexpr char kPad = '\x7F';

  bool padded() const { return !padded_.empty(); }

  // Oniguruma steps through Shift_JIS by lead bytes alone, so the bytes before a run of lead bytes end
  // a character, and the run pairs up from its start: an odd run leaves its last byte alone.
  static bool EndsWithLoneLeadByte(std::string_view text) {
    std::size_t run = 0;
    while (run < text.size()) {
      const auto* byte = reinterpret_cast<const OnigUChar*>(&text[text.size() - 1 - run]);
      if (ONIGENC_MBC_ENC_LEN(ONIG_ENCODING_SJIS, byte) != 2) break;
      ++run;
    }
    return run % 2 == 1;
  }

  std::string_view text_;
  std::string padded_;
  const OnigUChar* begin_;
  const OnigUChar* end_;
};

// Offsets of group `n` of the last match, clamped to `size`; false when the group took no part.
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
  if (Engine::Get().ready()) return true;
  if (error != nullptr) *error = "The regular-expression library Oniguruma could not be initialised.";
  return false;
}

bool RegMatch(std::string_view pattern, std::string_view target) {
  Engine& engine = Engine::Get();
  if (!engine.ready()) return false;
  const std::shared_ptr<const Command> command = engine.Lookup(pattern, false);
  if (command->regex == nullptr) return false;
  const Subject s(target, command->sjis);
  const Region region(onig_region_new());
  if (!region) return false;
  return s.Search(command->regex, 0, region.get()) >= 0;
}

std::optional<std::string> RegSubst(std::string_view command_text, std::string_view target) {
  Engine& engine = Engine::Get();
  if (!engine.ready()) return std::nullopt;
  const std::shared_ptr<const Command> command = engine.Lookup(command_text, true);
  if (command->regex == nullptr) return std::nullopt;
  const Subject s(target, command->sjis);
  const Region region(onig_region_new());
  if (!region) return std::nullopt;

  // Offsets below are in the searched bytes; only what is copied out is clamped to the real text.
  const std::string_view text = s.text();
  std::string out;
  std::size_t count = 0;
  std::size_t pos = 0;
  std::size_t copied = 0;
  bool last_empty = false;
  while (pos <= s.size()) {
    const int r = s.Search(command->regex, pos, region.get());
    if (r == ONIG_MISMATCH) break;
    if (r < 0) return std::nullopt;  // the engine gave up (e.g. its backtracking limit)
    std::size_t b = 0;
    std::size_t e = 0;
    GroupSpan(*region, 0, s.size(), b, e);
    if (last_empty && b == pos && e == pos) {
      // Perl takes no second empty match where the last one ended: it tries a non-empty match
      // there, and otherwise moves on by one character.
      if (!s.MatchesNonEmptyAt(command->regex, pos, region.get())) {
        if (pos == s.size()) break;
        pos += s.CharLength(pos, command->sjis);
        last_empty = false;
        continue;
      }
      GroupSpan(*region, 0, s.size(), b, e);
    }
    b = std::max(b, copied);
    e = std::max(e, b);
    out.append(text, s.Clamp(copied), s.Clamp(b) - s.Clamp(copied));
    Expand(command->replacement, text, *region, out);
    copied = e;
    ++count;
    if (!command->global) break;
    last_empty = (b == e);
    pos = e;
  }
  if (count == 0) return std::nullopt;
  out.append(text, s.Clamp(copied));
  return out;
}

}  // namespace pattern
