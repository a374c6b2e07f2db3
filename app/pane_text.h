// The window's edge between the panes, which hold Unicode text, and the Shift_JIS (cp932) bytes that
// files, the decoder and the clipboard text are made of.
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace panetext {

// Shift_JIS bytes as pane text: every CR LF, lone CR and lone LF becomes one line break.
QString FromBytes(std::string_view cp932);

// The pane's whole text as Shift_JIS with CR LF between lines (characters without a Shift_JIS form
// become the geta mark).
std::string ToBytes(const QString& paneText);

// The pane's lines, each followed by CR LF: what saving or copying a pane's text gives.
std::string LinesWithCrLf(const QString& paneText);

// The first `count` lines of Shift_JIS bytes as a pane showing them would give them back: converted to
// pane text and back (bytes without a Unicode form come back as the geta mark), joined by CR LF.
std::string LeadingLines(std::string_view cp932, int count);

}  // namespace panetext
