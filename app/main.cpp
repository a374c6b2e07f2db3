// Plumeread's entry point.
#include <QApplication>

#include "decoder/decoder.h"
#include "startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Plumeread"));
  QApplication::setApplicationDisplayName(QStringLiteral("Plumeread"));
  QApplication::setDesktopFileName(QStringLiteral("plumeread"));
  return RunPlumeread(QApplication::arguments(), [](std::string* error) { return decoder::CheckEngines(error); });
}
