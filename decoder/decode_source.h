// The decode command: decides whether a source looks like a mail message, prepares it and decodes it
// into the result text (decoded header, empty line, decoded body) in Shift_JIS with CR LF line ends.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace decoder {

struct DecodeOptions {
  bool hideFileCode = true;   // leave the encoded content of attachments out
  bool atCorrection = true;   // turn full-width at signs into "@" in pasted text
};

// Sources longer than this show the busy cursor while they decode.
constexpr std::size_t kBusyCursorThreshold = 51200;

// paneText: the Source pane's text as Shift_JIS (for a file, the file's bytes as shown).
// fileBytes: the bytes of the file the source came from, when it came from a readable file; without
// them the pane text is prepared as pasted text (header-line repair, @ Correction, trimming).
// Returns the result text, or nullopt when the source does not look like a mail message.
std::optional<std::string> DecodeSource(std::string_view paneText, std::optional<std::string_view> fileBytes,
                                        const DecodeOptions& options);

// The same decode for a source that came from a file whose bytes are also what the pane shows (the
// command-line tool): the bytes are taken over, so a large mail is not held twice.
std::optional<std::string> DecodeFileSource(std::string fileBytes, const DecodeOptions& options);

// What Copy Result puts on the clipboard after a decode: the result text followed by the one CR LF
// that loading it into the Result pane adds, every line break written as CR LF.
std::string ClipboardText(std::string resultText);

}  // namespace decoder
