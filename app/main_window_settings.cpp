// The window's side of the settings file and the font file: applying what they hold at start and
// storing the window's state at close.
#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QPlainTextEdit>
#include <cstdio>

#include "config_location.h"
#include "decoder/decoder.h"
#include "font_stream.h"
#include "main_window.h"
#include "system_font.h"
#include "window_settings.h"

void MainWindow::readSettings() {
  const auto bytes = appconfig::ReadConfigFile(configFolder_, QString::fromLatin1(profile::kSettingsFileName));
  const profile::ProfileText file(bytes ? std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size()))
                                        : std::string_view());
  const profile::WindowSettings s = profile::ReadWindowSettings(file);
  if (s.placed) {
    // No range test: a window placed off the screen stays there, as the user left it.
    move(s.left, s.top);
    resize(s.width, s.height);  // the minimum size raises what is too small
  } else {
    // A first start: about two thirds of the screen, centred, never below the minimum size.
    const QRect screen = (this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QSize size = (screen.size() * 2 / 3).expandedTo(minimumSize());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
  }
  wordWrapAct_->setChecked(s.wordWrap);
  applyWordWrap(s.wordWrap);
  atCorrectionAct_->setChecked(s.atCorrection);
  hideFileCodeAct_->setChecked(s.hideFileCode);
  unicodeResultAct_->setChecked(s.unicodeResult);
  textCodeActs_[static_cast<std::size_t>(s.textCode)]->setChecked(true);
  recent_.Read(file);
}

void MainWindow::readFontFile() {
  const auto bytes = appconfig::ReadConfigFile(configFolder_, QString::fromLatin1(fontfile::kFontFileName));
  // A damaged file is read as far as it goes; what was read before the damage is kept.
  if (bytes)
    fontfile::ReadFontStream(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), fontState_);
  // No font picked yet (no font file, or one an earlier exit wrote with the built-in state): when that
  // face is not installed here, the panes show the system's Japanese monospace font. The font file
  // keeps its state until the user picks.
  if (bytes && !(fontState_ == fontfile::FontState{})) return;
  const std::string face = decoder::ShiftJisToUtf8(fontState_.name);
  if (!QFontDatabase::hasFamily(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()))))
    systemDefaultFont_ = systemfont::DefaultPaneFont(-fontState_.height);
}

void MainWindow::writeSettings() {
  const QString name = QString::fromLatin1(profile::kSettingsFileName);
  const auto bytes = appconfig::ReadConfigFile(configFolder_, name);
  profile::ProfileText file(bytes ? std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size()))
                                  : std::string_view());
  profile::WindowSettings s;
  s.left = x();
  s.top = y();
  s.width = width();
  s.height = height();
  s.wordWrap = wordWrapAct_->isChecked();
  s.atCorrection = atCorrectionAct_->isChecked();
  s.hideFileCode = hideFileCodeAct_->isChecked();
  s.unicodeResult = unicodeResultAct_->isChecked();
  for (std::size_t i = 0; i < textCodeActs_.size(); ++i)
    if (textCodeActs_[i]->isChecked()) s.textCode = static_cast<int>(i);
  profile::WriteWindowSettings(file, s);
  recent_.Write(file);
  const std::string out = file.Bytes();
  QString error;
  if (!appconfig::WriteConfigFile(configFolder_, name, QByteArray(out.data(), static_cast<qsizetype>(out.size())),
                                  &error)) {
    std::fprintf(stderr, "plumeread: settings not saved: %s\n", qPrintable(error));
  }
}

void MainWindow::writeFontFile() {
  const std::string out = fontfile::WriteFontStream(fontState_);
  QString error;
  if (!appconfig::WriteConfigFile(configFolder_, QString::fromLatin1(fontfile::kFontFileName),
                                  QByteArray(out.data(), static_cast<qsizetype>(out.size())), &error)) {
    std::fprintf(stderr, "plumeread: font not saved: %s\n", qPrintable(error));
  }
}

