#include "platform/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace platform {

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kReplyTimeoutMs = 3000;
const QByteArray kAck = QByteArrayLiteral("OK\n");

QByteArray encode(const QStringList& arguments) {
  QByteArray body;
  QDataStream out(&body, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << arguments;
  QByteArray message;
  QDataStream header(&message, QIODevice::WriteOnly);
  header << quint32(body.size());
  return message + body;
}
}  // namespace

struct SingleInstance::State {
  QString key;
  QString name;
  std::unique_ptr<QLocalServer> server;
  ArgumentsHandler handler;
};

SingleInstance::SingleInstance(QString key) : state_(std::make_unique<State>()) {
  state_->key = std::move(key);
  // The runtime directory is the user's own; where there is none, the uid
  // keeps two users apart in the shared temporary directory.
  const QString digest = QString::fromLatin1(
      QCryptographicHash::hash(state_->key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
    state_->name = runtime + QStringLiteral("/zkreader-") + digest;
  else
    state_->name = QDir::tempPath() + QStringLiteral("/zkreader-%1-%2").arg(QString::number(getuid()), digest);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const { return state_->name; }

bool SingleInstance::isPrimary() const { return state_->server != nullptr; }

void SingleInstance::setArgumentsHandler(ArgumentsHandler handler) { state_->handler = std::move(handler); }

bool SingleInstance::start(const QStringList& arguments, QString* error) {
  if (state_->server) return true;
  {
    QLocalSocket socket;
    socket.connectToServer(state_->name);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
      socket.write(encode(arguments));
      bool acked = socket.waitForBytesWritten(kReplyTimeoutMs);
      QByteArray reply;
      QElapsedTimer clock;
      clock.start();
      while (acked && reply.size() < kAck.size() && clock.elapsed() < kReplyTimeoutMs) {
        if (!socket.waitForReadyRead(int(kReplyTimeoutMs - clock.elapsed()))) break;
        reply += socket.readAll();
      }
      if (reply.startsWith(kAck)) return false;
      if (error) *error = QStringLiteral("The running instance did not answer.");
      return false;
    }
  }
  // Nobody answers: a socket file left by a crashed instance would block listen.
  QLocalServer::removeServer(state_->name);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(state_->name)) {
    if (error) *error = server->errorString();
    return false;
  }
  State* state = state_.get();
  QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [state] {
    while (QLocalSocket* socket = state->server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [state, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() < 4) return;
        QDataStream header(*buffer);
        quint32 length = 0;
        header >> length;
        if (qint64(length) > kMaxMessageBytes) {
          socket->abort();
          return;
        }
        if (qint64(buffer->size()) < 4 + qint64(length)) return;
        QDataStream in(buffer->mid(4, length));
        in.setVersion(QDataStream::Qt_6_0);
        QStringList received;
        in >> received;
        if (in.status() != QDataStream::Ok) {
          socket->abort();
          return;
        }
        socket->write(kAck);
        socket->flush();
        socket->disconnectFromServer();
        if (state->handler) state->handler(received);
      });
    }
  });
  state_->server = std::move(server);
  return true;
}

}  // namespace platform
