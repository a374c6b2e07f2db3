// Reading and editing private-profile (INI) text.
#include "profile_file.h"

#include <algorithm>

namespace profile {

namespace {
// "key=value" built by appending (GCC 12 misreads the same built with operator+ as an overlap).
std::string Assignment(std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append("=").append(value);
  return line;
}
}  // namespace
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The line without a UTF-8 byte order mark, which some editors put before the first section.
std::string_view WithoutBom(std::string_view line) {
  // This runs for every line tested as a header, so a mark before a later header is skipped too.
  if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.remove_prefix(3);
  return line;
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view s = WithoutBom(line);
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  if (s.empty() || s.front() != '[') return std::nullopt;
  s.remove_prefix(1);
  const auto close = s.find(']');
  // A header without its closing bracket still counts, and text after the bracket is ignored: "[
  // Main ] x" and "[Main" both name "Main".
  if (close != std::string_view::npos) s = s.substr(0, close);
  return TrimBlanks(s);
}

// The key of a "key=value" line.
std::optional<std::string_view> KeyName(std::string_view line) {
  // The first "=" splits the line, so "a=b=c" has the key "a". A leading ";" is not special:
  // ";a=1" has the key ";a", which does not match "a".
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

bool IsEmptyLine(std::string_view line) { return TrimBlanks(line).empty(); }

}  // namespace

// Each line keeps its own break, so Bytes() can join them back unchanged. "a\r\n\r\nb" becomes "a"
// and an empty line, both ending in "\r\n", then "b" with no ending. A break at the very end adds
// no empty line after it.
ProfileText::ProfileText(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto brk = bytes.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) {
      lines_.push_back({std::string(bytes.substr(pos)), ""});
      break;
    }
    std::size_t next = brk + 1;
    if (bytes[brk] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    lines_.push_back({std::string(bytes.substr(pos, brk - pos)), std::string(bytes.substr(brk, next - brk))});
    pos = next;
  }
}

std::optional<std::size_t> ProfileText::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i].text);
    if (name && SameName(*name, section)) return i;
  }
  return std::nullopt;
}

// The index one past the section's last line: the next header, or the line count for the last
// section. Blank lines before the next header still belong to this one.
std::size_t ProfileText::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
  return i;
}

std::optional<std::size_t> ProfileText::FindKey(std::size_t header, std::string_view key) const {
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto name = KeyName(lines_[i].text);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ProfileText::Value(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto line = FindKey(*header, key);
  if (!line) return std::nullopt;
  const std::string& text = lines_[*line].text;
  // FindKey returns only lines with an "=", so find() cannot fail here, and any later "=" stays in
  // the value.
  std::string_view value = TrimBlanks(std::string_view(text).substr(text.find('=') + 1));
  // The length check keeps a lone quote from counting as both ends. Trimming came first, so blanks
  // inside the quotes survive.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

void ProfileText::InsertLine(std::size_t index, std::string text) {
  // Without this, a last line that has no break would run into the new one: "a=1" and "b=2" would
  // join as "a=1b=2".
  if (index > 0 && lines_[index - 1].ending.empty()) lines_[index - 1].ending = "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), Line{std::move(text), "\r\n"});
}

// Neither `key` nor `value` may hold a line break, which would split the line when the text is
// next parsed.
void ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const auto header = FindSection(section);
  if (!header) {
    std::string sectionLine = "[";
    sectionLine.append(section).append("]");
    InsertLine(lines_.size(), std::move(sectionLine));
    InsertLine(lines_.size(), Assignment(key, value));
    return;
  }
  // Blanks around the key and the old value's quotes go: " Key = 'old'" becomes "Key=new".
  // Assignment finishes the new string before it replaces the text that the key's view points
  // into.
  if (const auto line = FindKey(*header, key)) {
    // Keep the key as the file spells it; only the value changes.
    lines_[*line].text = Assignment(*KeyName(lines_[*line].text), value);
    return;
  }
  // A new key goes after the section's last non-empty line, before blank lines that part it from the
  // next section.
  std::size_t at = SectionEnd(*header);
  while (at > *header + 1 && IsEmptyLine(lines_[at - 1].text)) --at;
  // With the lines "[A]", "x=1", "" and "[B]", `at` starts at 3 and steps back to 2, so the new
  // key lands directly under "x=1".
  InsertLine(at, Assignment(key, value));
}

std::string ProfileText::Bytes() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.ending;
  }
  return out;
}

}  // namespace profile
