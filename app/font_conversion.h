// The font dialog's state as Qt fonts: the font the panes show, the font the dialog starts from,
// and the state after the user confirmed the dialog. Qt's dialog edits face, size and style; the
// character set, colour and pitch are carried along unchanged.
#pragma once
#include <QColor>
#include <QFont>
#include <optional>

#include "font_state.h"

namespace fontconv {

// The panes' font: the face first, then Japanese-capable fallbacks, at the state's pixel height.
QFont PaneFont(const fontfile::FontState& state);

// The text colour for the panes; nullopt for a system colour, which the style's palette supplies.
std::optional<QColor> PaneTextColor(const fontfile::FontState& state);

// The font the dialog starts from: the installed family the panes show, the size in points at 96
// pixels per inch (as the dialog lists sizes), and the style.
QFont DialogFont(const fontfile::FontState& state);

// The state after the dialog was confirmed with `chosen`. `offered` is the font the dialog started
// from: when face or size came back as offered, the state keeps its own face name or height, so a
// face that this system substitutes is not replaced by its substitute.
fontfile::FontState StateFromDialog(const fontfile::FontState& before, const QFont& offered, const QFont& chosen);

// The families tried after the face, in order.
QStringList FallbackFamilies();

}  // namespace fontconv
