// A private-profile (INI) file held as text and edited in place: sections in square brackets,
// "key=value" lines. Names compare without regard to ASCII case and the first match wins, as the
// Windows profile functions do. Everything this class is not asked to change is kept byte for byte.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string_view bytes);

  // The value of `key` in the first section named `section`, with blanks around it and one pair of
  // matching quotes removed; nullopt when the section or the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Writes `value` under `key`: the key's line is rewritten where it stands; a missing key is added
  // after the last line of its section, a missing section at the end of the text.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  // The whole text as it would be written to disk.
  std::string Bytes() const;

 private:
  struct Line {
    std::string text;    // without its line break
    std::string ending;  // "\r\n", "\n", "\r" or "" for a last line without one
  };
  std::optional<std::size_t> FindSection(std::string_view section) const;
  std::size_t SectionEnd(std::size_t header) const;
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
  void InsertLine(std::size_t index, std::string text);

  std::vector<Line> lines_;
};

}  // namespace profile
