#include "platform/x11/qt_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cctype>
#include <cstdlib>

namespace pulsator::qt {
namespace {

constexpr char kRequest[] = "activate\n";

}  // namespace

std::string InstancePath(const std::string& app_title, const std::string& suffix) {
  std::string dir = "/tmp";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    struct stat st {};
    if (*runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) dir = runtime;
  }
  std::string name;
  for (char c : app_title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return dir + "/" + name + "-" + std::to_string(getuid()) + suffix;
}

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard() {
  server_.reset();
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool InstanceGuard::AnotherRunning(const std::string& app_title) {
  if (lock_fd_ >= 0) return false;
  int fd = open(InstancePath(app_title, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file the program still runs, as the only copy it knows of.
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return true;
  }
  lock_fd_ = fd;
  Listen(InstancePath(app_title, ".sock"));
  return false;
}

void InstanceGuard::Listen(const std::string& socket_path) {
  // We hold the lock, so a socket file left over is a dead copy's.
  QLocalServer::removeServer(QString::fromStdString(socket_path));
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(QString::fromStdString(socket_path))) return;
  QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (socket->readAll().contains("activate") && on_activate) on_activate();
      });
    }
  });
}

bool InstanceGuard::ActivateOther(const std::string& app_title) {
  QString path = QString::fromStdString(InstancePath(app_title, ".sock"));
  for (int attempt = 0; attempt < 30; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(200)) {
      socket.write(kRequest);
      bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace pulsator::qt
