// The list of recent files and its keys in the settings file.
#include "recent_files.h"

#include <string>

namespace {

std::string Key(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RecentFiles::Add(const QString& path) {
  // A line break cannot stand in the settings file.
  if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) return;
  paths_.removeAll(path);
  paths_.prepend(path);
  while (paths_.size() > kMaximum) paths_.removeLast();
}

void RecentFiles::Read(const profile::ProfileText& file) {
  paths_.clear();
  for (int i = 0; i < kMaximum; ++i) {
    const std::optional<std::string> value = file.Value(kSection, Key(i));
    if (!value || value->empty()) continue;
    const QString path = QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
    if (!paths_.contains(path)) paths_.append(path);
  }
}

void RecentFiles::Write(profile::ProfileText& file) const {
  for (int i = 0; i < kMaximum; ++i) {
    // A file that never had a list gets none.
    if (i >= paths_.size() && !file.Value(kSection, Key(i))) continue;
    const QByteArray path = i < paths_.size() ? paths_[i].toUtf8() : QByteArray();
    file.SetValue(kSection, Key(i), std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
  }
}
