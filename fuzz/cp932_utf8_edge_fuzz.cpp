// Fuzz target: the terminal's cp932 -> UTF-8 edge (tables, eight bytes a step, codes that read as no
// character by rule) against the plain reading, every run of characters other than ASCII handed to
// ICU whole, in both readings of kept characters and with line ends as they are or CR LF as LF. The
// first byte chooses the mode; the rest is the text. The edge must stay inside the room it asks for.
#include <cstdint>
#include <string>
#include <vector>

#include "charset/unicode_conversion.h"
#include "fuzz/fuzz_input.h"

namespace {

std::string WithLfEnds(std::string_view text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return lf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.TakeByte();
  const auto kept = mode & 1 ? unicode::KeptCharacters::Read : unicode::KeptCharacters::Raw;
  const auto ends = mode & 2 ? unicode::LineEnds::Lf : unicode::LineEnds::AsTheyAre;
  const std::string text(input.Rest());

  const std::size_t room = unicode::Cp932AsUtf8Room(text.size());
  std::vector<char> out(room);  // exactly the room, so that ASan sees a write past it
  const char* end = unicode::WriteCp932AsUtf8(text, kept, ends, out.data());
  FUZZ_REQUIRE(end >= out.data() && static_cast<std::size_t>(end - out.data()) <= room);
  const std::string written(out.data(), static_cast<std::size_t>(end - out.data()));
  const std::string plain = unicode::Cp932ToUtf8ThroughIcu(ends == unicode::LineEnds::Lf ? WithLfEnds(text) : text, kept);
  FUZZ_REQUIRE(written == plain);
  return 0;
}
