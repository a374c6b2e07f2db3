// Plumeread's entry point: answers --help and --version on the terminal, otherwise opens the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "decoder/decoder.h"
#include "startup.h"
#include "version.h"

namespace {

// The command line is looked at before any window system is touched, so that --help and --version
// work without a display. Other options (Qt's own, such as -platform) are left to QApplication.
// Returns an exit code when the program should stop here.
std::optional<int> AnswerOnTheTerminal(int argc, char* argv[]) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Turns the raw source of a mail message into readable text. FILE, when given, is opened\n"
                     "and decoded; a Plumeread already running is brought forward instead."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A mail source (.eml or .txt) to open."),
                               QStringLiteral("[FILE]"));
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument == QStringLiteral("--")) break;
    if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
      QString text = parser.helpText();
      text.replace(QStringLiteral("<executable_name>"), QStringLiteral("plumeread"));
      std::fputs(qPrintable(text), stdout);
      return 0;
    }
    if (argument == QStringLiteral("-v") || argument == QStringLiteral("--version")) {
      std::printf("plumeread %s\n", kVersionText);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(QStringLiteral("Plumeread"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));
  if (const auto code = AnswerOnTheTerminal(argc, argv)) return *code;

  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Plumeread"));
  QApplication::setDesktopFileName(QStringLiteral("plumeread"));
  return RunPlumeread(QApplication::arguments(), [](std::string* error) { return decoder::CheckEngines(error); });
}
