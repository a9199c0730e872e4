#include "platform/linux/wlroots/i3_ipc.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pulsator::wlroots {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 8;
// No reply of sway's comes near it (a configuration is a few KiB): more is a
// broken stream, not a message to wait for.
constexpr std::uint32_t kMaxPayload = 64u << 20;

}  // namespace

std::string EncodeIpc(std::uint32_t type, const std::string& payload) {
  std::string message(kMagic, sizeof kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), 4);
  message.append(reinterpret_cast<const char*>(&type), 4);
  return message + payload;
}

IpcFrame TakeIpcMessage(std::string& buffer, IpcMessage& message) {
  const std::size_t compared = std::min(buffer.size(), sizeof kMagic);
  if (std::memcmp(buffer.data(), kMagic, compared) != 0) return IpcFrame::Garbage;
  if (buffer.size() < kHeaderSize) return IpcFrame::Partial;
  std::uint32_t length = 0;
  std::memcpy(&length, buffer.data() + sizeof kMagic, 4);
  if (length > kMaxPayload) return IpcFrame::Garbage;
  if (buffer.size() < kHeaderSize + length) return IpcFrame::Partial;
  std::memcpy(&message.type, buffer.data() + sizeof kMagic + 4, 4);
  message.payload = buffer.substr(kHeaderSize, length);
  buffer.erase(0, kHeaderSize + length);
  return IpcFrame::Whole;
}

IpcSocket::~IpcSocket() { Close(); }

bool IpcSocket::Connect(const std::string& path) {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Close();
    return false;
  }
  return true;
}

void IpcSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  received_.clear();
  kept_events_.clear();
}

bool IpcSocket::ReadSome(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, timeout_ms);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char chunk[8192];
  ssize_t n;
  do n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  received_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> IpcSocket::Request(std::uint32_t type, const std::string& payload, int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  const std::string message = EncodeIpc(type, payload);
  std::size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t n = send(fd_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Close();
      return std::nullopt;
    }
    sent += static_cast<std::size_t>(n);
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    IpcMessage reply;
    switch (TakeIpcMessage(received_, reply)) {
      case IpcFrame::Whole:
        if (reply.type & ipc::kEventBit) {
          kept_events_.push_back(std::move(reply));
          continue;
        }
        if (reply.type == type) return std::move(reply.payload);
        continue;  // a reply to nothing we wait for
      case IpcFrame::Garbage:
        Close();
        return std::nullopt;
      case IpcFrame::Partial:
        break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) {
      Close();
      return std::nullopt;
    }
  }
}

bool IpcSocket::ReadEvents(std::vector<IpcMessage>& events) {
  if (fd_ < 0) return false;
  for (IpcMessage& kept : kept_events_) events.push_back(std::move(kept));
  kept_events_.clear();
  bool ended = false;
  char chunk[8192];
  while (true) {
    const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      received_.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end of the stream, or an error: what came before it still counts.
    ended = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    break;
  }
  while (true) {
    IpcMessage message;
    const IpcFrame frame = TakeIpcMessage(received_, message);
    if (frame == IpcFrame::Whole) {
      if (message.type & ipc::kEventBit) events.push_back(std::move(message));
      continue;
    }
    if (frame == IpcFrame::Garbage) ended = true;
    break;
  }
  if (ended) Close();
  return !ended;
}

}  // namespace pulsator::wlroots
