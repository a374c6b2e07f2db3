// Feeding a character-code converter its text in pieces, for the tests that compare the fast runs
// (taken within a piece) with the byte rules (all a one-byte piece leaves to them).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "charset/kept_character.h"
#include "charset/line_breaks.h"

namespace charset_test {

// Feeds a new Converter `text` cut at `cuts` (increasing offsets); returns what it wrote, Finish included.
template <typename Converter>
std::string Convert(charset::Unmappable unmappable, charset::LineBreaks breaks, const std::string& text,
                    const std::vector<std::size_t>& cuts) {
  Converter converter(unmappable, breaks);
  std::string result;
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    // Each piece in a buffer of its own size, so that reading past it is caught by the sanitizers.
    const std::vector<char> piece(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
    std::vector<char> out(Converter::RoomFor(piece.size()));
    const char* end = converter.Convert(piece.data(), piece.size(), out.data());
    result.append(out.data(), static_cast<std::size_t>(end - out.data()));
    from = to;
  };
  for (const std::size_t cut : cuts) feed(cut);
  feed(text.size());
  std::vector<char> out(Converter::RoomFor(0));
  result.append(out.data(), static_cast<std::size_t>(converter.Finish(out.data()) - out.data()));
  return result;
}

// One byte a piece: no run is ever taken fast, so every byte goes through the converter's byte rules.
template <typename Converter>
std::string ConvertByteByByte(charset::Unmappable unmappable, charset::LineBreaks breaks, const std::string& text) {
  std::vector<std::size_t> cuts;
  for (std::size_t k = 1; k < text.size(); ++k) cuts.push_back(k);
  return Convert<Converter>(unmappable, breaks, text, cuts);
}

// For texts of `randomText`, in both result forms and both line-break forms: the converter fed the
// text whole, cut at random places and (for every fiftieth text) cut once at every place writes what
// it writes fed one byte at a time.
template <typename Converter, typename RandomText>
void ExpectPiecesGiveWhatByteByByteGives(std::mt19937& random, RandomText randomText, int texts = 1500) {
  for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
    for (const auto breaks : {charset::LineBreaks::CrLf, charset::LineBreaks::Lf}) {
      for (int n = 0; n < texts; ++n) {
        const std::string text = randomText(random);
        const std::string expected = ConvertByteByByte<Converter>(unmappable, breaks, text);
        ASSERT_EQ(Convert<Converter>(unmappable, breaks, text, {}), expected) << testing::PrintToString(text);
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < text.size(); at += 1 + random() % 40) cuts.push_back(at);
        ASSERT_EQ(Convert<Converter>(unmappable, breaks, text, cuts), expected) << testing::PrintToString(text);
        if (n % 50 != 0) continue;
        for (std::size_t at = 0; at <= text.size(); ++at) {
          ASSERT_EQ(Convert<Converter>(unmappable, breaks, text, {at}), expected) << at << testing::PrintToString(text);
        }
      }
    }
  }
}

}  // namespace charset_test
