// Plumeread's entry point: answers --help and --version on the terminal, otherwise opens the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
                     "and decoded; a Plumeread already running is brought forward and opens it instead."));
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
#if defined(__GLIBC__)
  // A large mail passes through a few buffers of its own size at every decode. Once the first of them
  // is freed, glibc raises its threshold for mapping blocks of their own and keeps the later ones in
  // its heaps after they are freed, which held a 20 MB mail's window near 100 MB above what it needs.
  // With a fixed threshold every block from 1 MiB up goes back to the system when it is freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  QCoreApplication::setApplicationName(QStringLiteral("Plumeread"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));
  if (const auto code = AnswerOnTheTerminal(argc, argv)) return *code;

  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Plumeread"));
  QApplication::setDesktopFileName(QStringLiteral("plumeread"));
  return RunPlumeread(QApplication::arguments(), [](std::string* error) { return decoder::CheckEngines(error); });
}
