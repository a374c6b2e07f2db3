// Start-up, the event loop and the end of a Plumeread run.
#include "startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "config_location.h"
#include "main_window.h"
#include "single_instance.h"
#include "termination_signals.h"

int RunPlumeread(const QStringList& arguments, const std::function<bool(std::string*)>& initialisePatterns) {
  SingleInstance instance;
  const QString file = arguments.value(1);
  if (!instance.TryBecomeFirst()) {
    // The running instance opens the file, named so that its own folder does not matter.
    instance.AskRunningInstance(file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath());
    return 1;
  }

  std::string error;
  if (!initialisePatterns(&error)) {
    // Shown before any window exists, so it has no owner and keeps the system's placement; nothing
    // is written afterwards.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Plumeread"),
                    QStringLiteral("必要なライブラリ Oniguruma が見つかりませんでした。"), QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(error));
    box.exec();
    return 0;
  }

  MainWindow window(appconfig::ConfigFolder(), file);
  instance.Listen([&window] { window.bringForward(); },
                  [&window](const QString& path) { window.openFileFromAnotherStart(path); });
  InstallTerminationHandler(&window, [&window] { window.close(); });
  window.show();
  return QApplication::exec();
}
