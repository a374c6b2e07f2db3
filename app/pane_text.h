// The window's edge between the panes, which hold Unicode text, and the Shift_JIS (cp932) bytes that
// files, the decoder and the clipboard text are made of.
#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "decoder/decoder.h"

namespace panetext {

// Shift_JIS bytes as pane text: every CR LF, lone CR and lone LF becomes one line break.
QString FromBytes(std::string_view cp932);

// Every CR LF and lone CR of a text as LF.
QString WithLfLineBreaks(QString text);

// UTF-8 bytes (a Unicode result) as pane text, line breaks as FromBytes makes them.
QString FromUtf8(std::string_view utf8);

// The pane's whole text as Shift_JIS with CR LF between lines (characters without a Shift_JIS form
// become the geta mark, or are kept for a Unicode result).
std::string ToBytes(const QString& paneText, decoder::ResultCode code = decoder::ResultCode::ShiftJis);

// The pane's lines as UTF-8, each followed by LF: what saving a Unicode result's pane gives.
std::string LinesWithLf(const QString& paneText);

// The pane's lines, each followed by CR LF: what saving or copying a pane's text gives.
std::string LinesWithCrLf(const QString& paneText);

// The first `count` lines of Shift_JIS bytes as a pane showing them would give them back: converted to
// pane text and back (bytes without a Unicode form come back as the geta mark), joined by CR LF.
std::string LeadingLines(std::string_view cp932, int count);

}  // namespace panetext
