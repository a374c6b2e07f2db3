// The code the Source pane shows a source in, and the turning of its text back into bytes of that
// code: UTF-8 for a source that is plainly UTF-8, Shift_JIS (cp932) for every other one.
#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "decoder/decoder.h"

namespace sourcecode {

enum class Code { ShiftJis, Utf8 };

// The code a source's bytes are shown in: UTF-8 when they are well-formed UTF-8 and hold at least one
// multi-byte sequence, otherwise Shift_JIS.
Code OfBytes(std::string_view bytes);

// The code pasted text is taken in: UTF-8 when it holds a character that cp932 has no code for (one
// that would not read back as itself), otherwise Shift_JIS.
Code OfText(const QString& text);

// The code's name in the status line: "UTF-8" or "Shift_JIS".
QString Name(Code code);

// Bytes of the code as pane text: every CR LF, lone CR and lone LF becomes one line break.
QString ToPaneText(std::string_view bytes, Code code);

// The line break a source's bytes use: LF when their first line ends so, otherwise CR LF.
std::string_view LineBreakOf(std::string_view bytes);

// The pane's text as the bytes of the code (Shift_JIS: characters without a code become the geta mark,
// or are kept for a Unicode result), its lines ended by `lineBreak`. The last line is ended only when
// the text ends with a line break.
std::string FromPaneText(const QString& text, Code code, decoder::ResultCode resultCode,
                         std::string_view lineBreak = "\r\n");

}  // namespace sourcecode
