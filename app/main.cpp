// Plumeread's entry point.
#include <QApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "decoder/decoder.h"
#include "startup.h"

int main(int argc, char* argv[]) {
#if defined(__GLIBC__)
  // A large mail passes through a few buffers of its own size at every decode. Once the first of them
  // is freed, glibc raises its threshold for mapping blocks of their own and keeps the later ones in
  // its heaps after they are freed, which held a 20 MB mail's window near 100 MB above what it needs.
  // With a fixed threshold every block from 1 MiB up goes back to the system when it is freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Plumeread"));
  QApplication::setApplicationDisplayName(QStringLiteral("Plumeread"));
  QApplication::setDesktopFileName(QStringLiteral("plumeread"));
  return RunPlumeread(QApplication::arguments(), [](std::string* error) { return decoder::CheckEngines(error); });
}
