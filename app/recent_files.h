// File > Open Recent: the last files opened, newest first, kept in a section of their own in the
// settings file ("RECENT", keys "File1" to "File8", paths in UTF-8).
#pragma once
#include <QStringList>

#include "profile_file.h"

class RecentFiles {
 public:
  static constexpr int kMaximum = 8;
  static constexpr char kSection[] = "RECENT";

  // `path` becomes the newest; an older entry of the same path goes, and so does the oldest beyond
  // the maximum.
  void Add(const QString& path);
  void Clear() { paths_.clear(); }
  const QStringList& Paths() const { return paths_; }

  // Empty and missing keys are skipped.
  void Read(const profile::ProfileText& file);
  // A key for each path; keys beyond the list that the file holds are emptied.
  void Write(profile::ProfileText& file) const;

 private:
  QStringList paths_;
};
