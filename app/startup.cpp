// Start-up, the event loop and the end of a Plumeread run.
#include "startup.h"

#include <QApplication>
#include <QMessageBox>

#include "config_location.h"
#include "form_plumerd.h"
#include "single_instance.h"
#include "termination_signals.h"

int RunPlumeread(const QStringList& arguments, const std::function<bool(std::string*)>& initialisePatterns) {
  SingleInstance instance;
  if (!instance.TryBecomeFirst()) {
    instance.AskRunningInstanceToActivate();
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

  TFormPlumerd window(appconfig::ConfigFolder(), arguments.value(1));
  instance.Listen([&window] { window.BringForward(); });
  InstallTerminationHandler(&window, [&window] { window.close(); });
  window.show();
  return QApplication::exec();
}
