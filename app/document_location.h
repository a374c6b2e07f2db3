// Where the user guide is: a text file of the program's name beside the program, or else the copy
// installed with the program.
#pragma once
#include <QString>
#include <QStringList>

namespace document {

// The program's path with its extension replaced by ".txt" (added when it has none).
QString DocumentBesideProgram(const QString& programPath);

// The first of the candidates that exists; the first candidate when none does.
QString FirstExisting(const QStringList& candidates);

// Beside the program, then <prefix>/share/plumeread/plumeread.txt relative to the program's folder,
// then the place it was installed to.
QString DocumentPath();

}  // namespace document
