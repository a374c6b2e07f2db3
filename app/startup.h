// The program's run from start to end: one instance per user, the pattern engine checked, the window
// shown until it closes. Kept apart from main() so that the tests can run it in-process.
#pragma once
#include <QStringList>
#include <functional>
#include <string>

// Exit codes: 0 after a normal run and after the pattern engine failed to start (its message was
// shown); 1 when another instance runs (it was asked to come forward, and to open the file named).
// `arguments`: the program's arguments, the program name first; only the next one is used.
// `initialisePatterns`: prepares the pattern engine; on failure it describes why in its argument.
int RunPlumeread(const QStringList& arguments, const std::function<bool(std::string*)>& initialisePatterns);
