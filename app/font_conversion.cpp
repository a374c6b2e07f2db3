// Conversions between the font dialog's state and Qt fonts.
#include "font_conversion.h"

#include <QFontInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "decoder/decoder.h"

namespace fontconv {
namespace {

constexpr int kDefaultPixelHeight = 12;
constexpr double kPixelsPerPoint = 96.0 / 72.0;  // the height is kept in pixels at 96 pixels per inch

QString FaceName(const fontfile::FontState& state) {
  const std::string utf8 = decoder::ShiftJisToUtf8(state.name);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int PixelHeight(const fontfile::FontState& state) {
  if (state.height < 0) return state.height == INT32_MIN ? kDefaultPixelHeight : -state.height;
  if (state.height > 0) return state.height;  // a cell height: close enough to the character height
  return kDefaultPixelHeight;
}

void ApplyStyle(const fontfile::FontState& state, QFont& font) {
  font.setBold(state.bold);
  font.setItalic(state.italic);
  font.setUnderline(state.underline);
  font.setStrikeOut(state.strikeOut);
  if (state.pitch == fontfile::FontPitch::Fixed) {
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
  }
}

}  // namespace

QStringList FallbackFamilies() {
  return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("VL Gothic"),
          QStringLiteral("Takao Gothic"), QStringLiteral("monospace")};
}

QFont PaneFont(const fontfile::FontState& state) {
  QFont font;
  QStringList families;
  const QString face = FaceName(state);
  if (!face.isEmpty()) families << face;
  families << FallbackFamilies();
  font.setFamilies(families);
  font.setPixelSize(std::min(PixelHeight(state), 1000));  // a damaged file must not ask for a giant font
  ApplyStyle(state, font);
  return font;
}

std::optional<QColor> PaneTextColor(const fontfile::FontState& state) {
  const auto value = static_cast<std::uint32_t>(state.color);
  if (value & 0xFF000000u) return std::nullopt;  // system colours, clNone and the like
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

QFont DialogFont(const fontfile::FontState& state) {
  // The dialog lists the families that are installed; offer the one the panes really show, so that
  // it starts on that family rather than on an arbitrary first entry.
  QFont font = PaneFont(state);
  font.setFamilies({});
  font.setFamily(QFontInfo(PaneFont(state)).family());
  font.setPointSizeF(PixelHeight(state) / kPixelsPerPoint);
  return font;
}

fontfile::FontState StateFromDialog(const fontfile::FontState& before, const QFont& offered, const QFont& chosen) {
  fontfile::FontState state = before;
  if (chosen.family() != offered.family()) {
    const QByteArray utf8 = chosen.family().toUtf8();
    state.name = decoder::Utf8ToShiftJis(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  }
  double chosenPoints = chosen.pointSizeF();
  if (chosenPoints <= 0 && chosen.pixelSize() > 0) chosenPoints = chosen.pixelSize() / kPixelsPerPoint;
  if (chosenPoints > 0 && std::abs(chosenPoints - offered.pointSizeF()) > 0.01) {
    state.height = -static_cast<std::int32_t>(std::lround(chosenPoints * kPixelsPerPoint));
  }
  state.bold = chosen.bold();
  state.italic = chosen.italic();
  state.underline = chosen.underline();
  state.strikeOut = chosen.strikeOut();
  return state;
}

}  // namespace fontconv
