// File-type filters of the open and save dialogs, written as "label|patterns|label|patterns", turned
// into Qt's name filters.
#pragma once
#include <QString>
#include <QStringList>

namespace filefilters {

inline constexpr char kOpenFilter[] = "Text & Email Files (*.txt;*.eml)|*.txt;*.eml|All Files (*.*)|*.*";
inline constexpr char kSaveFilter[] = "Text Files (*.txt)|*.txt|Email Files (*.eml)|*.eml|All Files (*.*)|*.*";

// One Qt name filter per pair: "label (patterns)", the patterns separated by spaces and "*.*" read as
// "*" (every file, with or without a dot). Shown with the dialog's filter details hidden, the user
// sees the label as written. A last label without patterns is dropped.
QStringList NameFilters(const QString& pairs);

}  // namespace filefilters
