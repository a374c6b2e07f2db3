// The single-instance lock and the activation socket.
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// The requests, one line each: "activate", or "open " and a percent-encoded path.
constexpr char kActivateRequest[] = "activate\n";
constexpr char kOpenRequest[] = "open ";
constexpr qint64 kLongestRequest = 16 * 1024;
constexpr int kLockWaitMs = 100;
constexpr int kConnectWaitMs = 500;

QString RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? RuntimeFolder() : std::move(folder)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
      if (socket->bytesAvailable() > 0) ReadRequest(socket);
    }
  });
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_) lock_->unlock();
}

QString SingleInstance::LockPath() const { return QDir(folder_).filePath(QStringLiteral("plumeread.lock")); }

// On Linux the socket lives in the abstract namespace, under a short name made from the folder, so
// the length of the folder's path never matters (a socket file's path is limited to 107 bytes).
// Elsewhere it is a file in the folder.
QString SingleInstance::SocketPath() const {
#ifdef Q_OS_LINUX
  const QByteArray folderHash =
      QCryptographicHash::hash(QDir(folder_).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("plumeread-") + QString::fromLatin1(folderHash);
#else
  return QDir(folder_).filePath(QStringLiteral("plumeread.socket"));
#endif
}

namespace {
#ifdef Q_OS_LINUX
constexpr bool kAbstractSocket = true;
#else
constexpr bool kAbstractSocket = false;
#endif
}  // namespace

bool SingleInstance::TryBecomeFirst() {
  QDir().mkpath(folder_);
  lock_ = std::make_unique<QLockFile>(LockPath());
  // Only a lock whose owner has died counts as stale; a lock's age says nothing about a long run.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(kLockWaitMs)) return true;
  lock_.reset();
  return false;
}

bool SingleInstance::AskRunningInstance(const QString& file) const {
  QLocalSocket socket;
  if (kAbstractSocket) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  if (file.isEmpty()) {
    socket.write(kActivateRequest);
  } else {
    socket.write(QByteArray(kOpenRequest) + QUrl::toPercentEncoding(file, "/") + '\n');
  }
  const bool sent = socket.waitForBytesWritten(kConnectWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectWaitMs);
  return sent;
}

bool SingleInstance::Listen(std::function<void()> activate, std::function<void(const QString&)> open) {
  activate_ = std::move(activate);
  open_ = std::move(open);
  if (kAbstractSocket) {
    // An abstract socket vanishes with its process, so a crashed run leaves nothing behind. It has
    // no file permissions: each connection's peer is checked to be this user (see ReadRequest).
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  } else {
    QLocalServer::removeServer(SocketPath());  // a socket file left behind by a crashed run
    server_.setSocketOptions(QLocalServer::UserAccessOption);
  }
  return server_.listen(SocketPath());
}

namespace {

// Whether the process at the other end of the socket runs as this user. Where the system cannot say,
// the socket file's permissions have kept others out already.
bool FromThisUser(QLocalSocket* socket) {
#ifdef Q_OS_LINUX
  struct ucred peer {};
  socklen_t size = sizeof peer;
  const auto descriptor = static_cast<int>(socket->socketDescriptor());
  if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == getuid();
#else
  Q_UNUSED(socket);
  return true;
#endif
}

}  // namespace

void SingleInstance::ReadRequest(QLocalSocket* socket) {
  if (!FromThisUser(socket)) {
    socket->abort();
    return;
  }
  // A request is one line; anything longer is not ours and is dropped.
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine(kLongestRequest);
    if (line == kActivateRequest) {
      if (activate_) activate_();
    } else if (line.startsWith(kOpenRequest) && line.endsWith('\n')) {
      const QString path = QUrl::fromPercentEncoding(line.mid(qsizetype(sizeof kOpenRequest) - 1).chopped(1));
      if (open_ && !path.isEmpty()) {
        open_(path);
      } else if (activate_) {
        activate_();
      }
    }
  }
  if (socket->bytesAvailable() > kLongestRequest) socket->abort();
}
