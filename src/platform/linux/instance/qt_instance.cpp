#include "platform/linux/instance/qt_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace pulsator::qt {
namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kEnd[] = "end\n";

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

std::string CheckPrivateFolder(const std::string& path, uid_t uid, bool create) {
  if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return std::string("cannot be made: ") + std::strerror(errno);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "is missing";
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != uid) return "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if (st.st_mode & 077) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("is open to other users (mode ") + mode + ")";
  }
  return {};
}

std::optional<std::string> InstanceFolder(std::string& problem) {
  uid_t uid = getuid();
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    if (*runtime && CheckPrivateFolder(runtime, uid, false).empty()) return std::string(runtime);
  }
  // The temporary folder is shared: a name others can guess must be a folder
  // only we can use, or another user could plant the lock or the socket.
  std::string folder = TemporaryFolder() + "/pulsator-" + std::to_string(uid);
  std::string wrong = CheckPrivateFolder(folder, uid, true);
  if (wrong.empty()) return folder;
  problem = folder + " " + wrong;
  return std::nullopt;
}

std::string InstancePath(const std::string& folder, const std::string& app_title,
                         const std::string& suffix) {
  std::string name;
  for (char c : app_title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return folder + "/" + name + "-" + std::to_string(getuid()) + suffix;
}

unsigned long LaunchTimeOf(const std::string& startup_id) {
  size_t at = startup_id.rfind("_TIME");
  if (at == std::string::npos || at + 5 >= startup_id.size()) return 0;
  unsigned long time = 0;
  for (size_t i = at + 5; i < startup_id.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(startup_id[i]))) return 0;
    time = time * 10 + static_cast<unsigned long>(startup_id[i] - '0');
  }
  return time;
}

std::string ActivationMessage(const ActivationRequest& request) {
  std::string message = kActivate;
  message += "time=" + std::to_string(request.time) + "\n";
  // An id is one line of printable text; anything else is not passed on.
  bool printable = true;
  for (char c : request.startup_id) printable &= std::isprint(static_cast<unsigned char>(c)) != 0;
  if (printable && !request.startup_id.empty()) message += "startup-id=" + request.startup_id + "\n";
  return message + kEnd;
}

std::optional<ActivationRequest> ParseActivationMessage(const std::string& text) {
  if (text.rfind(kActivate, 0) != 0) return std::nullopt;
  ActivationRequest request;
  std::istringstream lines(text.substr(sizeof kActivate - 1));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("time=", 0) == 0) {
      char* end = nullptr;
      unsigned long time = std::strtoul(line.c_str() + 5, &end, 10);
      if (end && *end == '\0') request.time = time;
    } else if (line.rfind("startup-id=", 0) == 0) {
      request.startup_id = line.substr(11);
    }
  }
  return request;
}

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard() {
  server_.reset();
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool InstanceGuard::AnotherRunning(const std::string& app_title) {
  if (lock_fd_ >= 0) return false;
  std::string problem;
  std::optional<std::string> folder = InstanceFolder(problem);
  if (!folder) {
    // Refusing to start would let any local user keep the tool from running;
    // a second copy's hot keys then fail with the registration error instead.
    std::fprintf(stderr, "pulsator: %s; running without the check for a running copy.\n",
                 problem.c_str());
    return false;
  }
  int fd = open(InstancePath(*folder, app_title, ".lock").c_str(),
                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Without a lock file the program still runs, as the only copy it knows of.
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return true;
  }
  lock_fd_ = fd;
  Listen(InstancePath(*folder, app_title, ".sock"));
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
      auto received = std::make_shared<std::string>();
      // Only our own user can connect, but a stuck or hostile copy must not
      // make the tool hold an endless message: past the cap it is dropped.
      socket->setReadBufferSize(kMaxActivationMessage + 1);
      auto handle = [this, socket, received] {
        received->append(socket->read(kMaxActivationMessage + 1 - received->size()).toStdString());
        if (received->size() > kMaxActivationMessage) {
          received->clear();
          socket->abort();
          return;
        }
        bool complete = received->find(kEnd) != std::string::npos ||
                        socket->state() != QLocalSocket::ConnectedState;
        if (!complete || received->empty()) return;
        std::optional<ActivationRequest> request = ParseActivationMessage(*received);
        received->clear();
        if (request && on_activate) on_activate(*request);
      };
      QObject::connect(socket, &QLocalSocket::readyRead, socket, handle);
      QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, handle] {
        handle();
        socket->deleteLater();
      });
    }
  });
}

bool InstanceGuard::ActivateOther(const std::string& app_title, const ActivationRequest& request) {
  std::string problem;
  std::optional<std::string> folder = InstanceFolder(problem);
  if (!folder) return false;
  QString path = QString::fromStdString(InstancePath(*folder, app_title, ".sock"));
  QByteArray message = QByteArray::fromStdString(ActivationMessage(request));
  for (int attempt = 0; attempt < 30; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(200)) {
      socket.write(message);
      bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace pulsator::qt
