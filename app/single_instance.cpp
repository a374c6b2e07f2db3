// The single-instance lock and the activation socket.
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr char kActivateRequest[] = "activate\n";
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

bool SingleInstance::AskRunningInstanceToActivate() const {
  QLocalSocket socket;
  if (kAbstractSocket) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  socket.write(kActivateRequest);
  const bool sent = socket.waitForBytesWritten(kConnectWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectWaitMs);
  return sent;
}

bool SingleInstance::Listen(std::function<void()> activate) {
  activate_ = std::move(activate);
  if (kAbstractSocket) {
    // An abstract socket vanishes with its process, so a crashed run leaves nothing behind. It has
    // no file permissions: the only request it takes is "activate", which raises the window.
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  } else {
    QLocalServer::removeServer(SocketPath());  // a socket file left behind by a crashed run
    server_.setSocketOptions(QLocalServer::UserAccessOption);
  }
  return server_.listen(SocketPath());
}

void SingleInstance::ReadRequest(QLocalSocket* socket) {
  // A request is one short line; anything longer is not ours and is dropped.
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine(64);
    if (line == kActivateRequest && activate_) activate_();
  }
  if (socket->bytesAvailable() > 64) socket->abort();
}
