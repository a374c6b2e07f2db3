// A whole run in-process: the normal run, a second start, and a pattern engine that cannot start.
#include <QtTest>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <string>

#include "main_window.h"
#include "single_instance.h"
#include "startup.h"

namespace {

// Takes the place of the engine's start and reports success, leaving the error text untouched.
bool WorkingPatterns(std::string*) { return true; }

// Runs `handle` once on the first visible top-level widget of type T.
template <typename T>
void WhenShown(std::function<void(T*)> handle) {
  // The handler must be armed before RunPlumeread, which returns only when the run is over. The
  // timer polls every 10 ms from whatever event loop is running, including that of a modal message
  // box.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, handle = std::move(handle)] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) {
        // Stopped first, because the handler may process events itself and another tick would call
        // it again. The timer is in the middle of its own signal, hence deleteLater.
        timer->stop();
        timer->deleteLater();
        handle(t);
        return;
      }
    }
  });
  timer->start();
}

}  // namespace

// Each test arms its handler or rival instance, calls RunPlumeread in this process, then judges
// the exit code and the files left in the configuration folder.
class StartupTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void normalRunOpensTheFileAndWritesTheSettings();
  void secondStartStepsAside();
  void missingPatternEngineShowsMessageAndWritesNothing();

 private:
  std::unique_ptr<QTemporaryDir> config_;
};

// Runs before each test. Replacing the old folder deletes it, and the environment variable keeps
// the program away from the user's own settings.
void StartupTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
  qputenv("PLUMEREAD_CONFIG_DIR", config_->path().toLocal8Bit());
}

void StartupTest::normalRunOpensTheFileAndWritesTheSettings() {
  QTemporaryDir files;
  const QString mail = files.filePath("m.eml");
  QFile f(mail);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("Subject: hello\r\n\r\nbody text\r\n");
  f.close();
  QString title;
  QString result;
  WhenShown<MainWindow>([&](MainWindow* window) {
    // Texts are copied out because the window is gone when the checks run; a failing QCOMPARE in
    // here would leave only the lambda.
    title = window->windowTitle();
    auto* pane = window->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"));
    (void)QTest::qWaitFor([&] { return !pane->toPlainText().isEmpty(); }, 5000);
    result = pane->toPlainText();
    window->close();
  });
  QCOMPARE(RunPlumeread({"plumeread", mail, "second-argument-is-ignored"}, WorkingPatterns), 0);
  QCOMPARE(title, QStringLiteral("Plumeread"));
  QVERIFY2(result.contains(QStringLiteral("body text")), qPrintable(result));
  QVERIFY(QFileInfo::exists(config_->filePath("plumerd.ini")));
  QCOMPARE(QFileInfo(config_->filePath("plumerd.fnt")).size(), 179);
}

void StartupTest::secondStartStepsAside() {
  SingleInstance running;  // the user's runtime folder, as the program's own
  // Fails if another process already holds this user's lock.
  QVERIFY(running.TryBecomeFirst());
  int activations = 0;
  QVERIFY(running.Listen([&] { ++activations; }));
  QCOMPARE(RunPlumeread({"plumeread", "whatever.eml"}, WorkingPatterns), 1);
  // The request is delivered only while events are processed, so the count is polled.
  QTRY_COMPARE(activations, 1);
  QVERIFY(QDir(config_->path()).isEmpty());
}

void StartupTest::missingPatternEngineShowsMessageAndWritesNothing() {
  QFile ini(config_->filePath("plumerd.ini"));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write("[OPTION]\nPOS_X=5\n");
  ini.close();
  QString caption;
  QString text;
  QString detail;
  // These starting values fail the checks below if the box never appears.
  bool owned = true;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    caption = box->windowTitle();
    text = box->text();
    detail = box->informativeText();
    owned = box->parentWidget() != nullptr;
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  const int code = RunPlumeread({"plumeread"}, [](std::string* error) {
    *error = "The regular-expression library Oniguruma could not be initialised.";
    return false;
  });
  QCOMPARE(code, 0);
  QCOMPARE(caption, QStringLiteral("Plumeread"));
  QVERIFY(text.contains(QStringLiteral("Oniguruma")));
  QVERIFY(detail.contains(QStringLiteral("could not be initialised")));
  QVERIFY(!owned);
  QCOMPARE(icon, QMessageBox::Warning);
  // Neither a font file nor rewritten settings may appear, unlike after a normal run.
  QCOMPARE(QDir(config_->path()).entryList(QDir::Files), QStringList{"plumerd.ini"});
  QVERIFY(ini.open(QIODevice::ReadOnly));
  QCOMPARE(ini.readAll(), QByteArray("[OPTION]\nPOS_X=5\n"));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
