// Turns SIGTERM, SIGINT and SIGHUP into an ordinary close of the window, so that a session logout or
// a `kill` still writes the settings.
#pragma once
#include <QObject>
#include <functional>

// Installs the handlers; `onSignal` then runs on the event loop's thread, once per signal received,
// for as long as `context` lives. Call after the application object exists.
void InstallTerminationHandler(QObject* context, std::function<void()> onSignal);
