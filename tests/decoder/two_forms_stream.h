// Writing a converter's text in two forms through the terminal's sink, for the tests that compare what
// it shows with the edge's reading of the whole Shift_JIS form.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "mime/text_stream.h"

namespace two_forms_test {

// `text` written by `converter` in the form it chooses, in the pieces that end at `cuts`, between
// `before` and `after`, as the terminal's sink shows it. `reserved` is told the form of each room the
// converter asks for (true: UTF-8). A converter that may start in UTF-8 after a cut point is told so.
template <typename Converter, typename Byte>
std::string InTwoForms(Converter converter, const std::string& before, const std::string& text, const std::string& after,
                       const std::vector<std::size_t>& cuts, const std::function<void(bool)>& reserved = {}) {
  std::string shown;
  mime::StringSink sink(shown);
  decoder::TerminalTextSink terminal(sink, true);
  mime::TextStream stream(terminal, true);
  stream.Write(before);
  if constexpr (requires { converter.StartAfterCutPoint(); }) {
    if (stream.EndsAtCutPoint()) converter.StartAfterCutPoint();
  }
  auto reserve = [&](std::size_t n) {
    const bool utf8 = converter.WritingUtf8();
    if (reserved) reserved(utf8);
    const std::size_t room = Converter::RoomFor(n);
    return utf8 ? stream.ReserveUtf8(room) : stream.Reserve(room);
  };
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    // Each piece in a buffer of its own size, so that reading past it is caught by the sanitizers.
    const std::vector<Byte> piece(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
    for (std::size_t done = 0; done < piece.size();) {
      char* out = reserve(piece.size() - done);
      done += converter.ConvertInTwoForms(piece.data() + done, piece.size() - done, out);
      stream.Commit(out);
    }
    from = to;
  };
  for (const std::size_t cut : cuts) feed(cut);
  feed(text.size());
  for (bool done = false; !done;) {
    char* out = reserve(0);
    done = converter.FinishInTwoForms(out);
    stream.Commit(out);
  }
  stream.Write(after);
  stream.Flush();
  terminal.Finish();
  return shown;
}

}  // namespace two_forms_test
