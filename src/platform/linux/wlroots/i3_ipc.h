// sway's IPC socket ($SWAYSOCK), which speaks i3's binary protocol: each
// message is the magic "i3-ipc", the payload's length and the message type
// (both 32-bit, host byte order), then the payload (JSON from sway). Replies
// carry the request's type; events have the high bit set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pulsator::wlroots {

namespace ipc {
inline constexpr std::uint32_t kRunCommand = 0;
inline constexpr std::uint32_t kSubscribe = 2;
inline constexpr std::uint32_t kGetConfig = 9;
inline constexpr std::uint32_t kEventBit = 0x80000000u;
inline constexpr std::uint32_t kWorkspaceEvent = kEventBit | 0;
inline constexpr std::uint32_t kBindingEvent = kEventBit | 5;
inline constexpr std::uint32_t kShutdownEvent = kEventBit | 6;
}  // namespace ipc

struct IpcMessage {
  std::uint32_t type = 0;
  std::string payload;
};

std::string EncodeIpc(std::uint32_t type, const std::string& payload);

// What the front of a received byte stream holds.
enum class IpcFrame { Whole, Partial, Garbage };
// Takes one whole message off the front of `buffer` (Whole); leaves the
// buffer as it is while the message is still arriving (Partial); Garbage
// where the bytes are no i3-ipc message (the stream cannot be read on).
IpcFrame TakeIpcMessage(std::string& buffer, IpcMessage& message);

// One connection to the socket. Blocking writes; reads wait at most a
// timeout. Not copyable; closes on destruction.
class IpcSocket {
 public:
  IpcSocket() = default;
  ~IpcSocket();
  IpcSocket(const IpcSocket&) = delete;
  IpcSocket& operator=(const IpcSocket&) = delete;

  bool Connect(const std::string& path);
  void Close();
  bool Connected() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // Sends a request and waits for its reply (events that come first are
  // kept for ReadEvents). None when the connection failed or sway took
  // longer than timeout_ms; the connection is closed then.
  std::optional<std::string> Request(std::uint32_t type, const std::string& payload, int timeout_ms = 3000);
  // Reads what has arrived without waiting and hands back every whole event
  // (with what Request kept). False when the connection is gone.
  bool ReadEvents(std::vector<IpcMessage>& events);

 private:
  // Reads once, waiting at most timeout_ms; false on an error, the end or
  // the timeout.
  bool ReadSome(int timeout_ms);

  int fd_ = -1;
  std::string received_;
  std::vector<IpcMessage> kept_events_;
};

}  // namespace pulsator::wlroots
