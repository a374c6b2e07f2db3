// Keeps Plumeread to one running instance per user: a lock file in the user's runtime folder says
// an instance runs, and a local socket beside it lets a second start bring that instance forward and
// hand it the file it was started with.
#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `folder`: where the lock file and the socket live; empty means the user's runtime folder.
  explicit SingleInstance(QString folder = QString(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the first instance; it then holds the lock until it is destroyed.
  bool TryBecomeFirst();

  // Asks the running instance to come forward, and to open `file` when one is named (an absolute
  // path). Returns false when no instance listens (it may still be building its window).
  bool AskRunningInstance(const QString& file = QString()) const;

  // Starts listening; `activate` runs whenever a later start asks to come forward, `open` with the
  // path when it names a file. Only requests from processes of the same user are taken.
  bool Listen(std::function<void()> activate, std::function<void(const QString&)> open = {});

  QString LockPath() const;
  QString SocketPath() const;

 private:
  void ReadRequest(class QLocalSocket* socket);

  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  std::function<void()> activate_;
  std::function<void(const QString&)> open_;
};
