// The font the panes start with on a system that lacks the stored face: the system's Japanese
// monospace font, at a size where an underscore is not lost under the next line.
#pragma once
#include <QFont>
#include <QString>

namespace systemfont {

// fontconfig's best match for monospace in Japanese ("fc-match monospace:lang=ja"); failing that a
// fixed-pitch family that writes Japanese, or "monospace".
QString JapaneseMonospaceFamily();

// The smallest pixel size from `from` on (at most a few pixels more) at which the font draws an
// underscore clear of the last pixel row of its line, where the next line's background covers it.
int PixelSizeShowingUnderscores(QFont font, int from);

// Both together: the default pane font when the stored face is not installed.
QFont DefaultPaneFont(int pixelHeight);

}  // namespace systemfont
