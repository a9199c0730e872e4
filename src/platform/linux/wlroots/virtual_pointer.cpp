#include "platform/linux/wlroots/virtual_pointer.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace pulsator::wlroots {
namespace {

std::uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

std::uint32_t Code(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return BTN_LEFT;
    case MouseButton::Right: return BTN_RIGHT;
    case MouseButton::Middle: return BTN_MIDDLE;
  }
  return BTN_LEFT;
}

void OnSyncDone(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
constexpr wl_callback_listener kSyncListener = {OnSyncDone};

}  // namespace

VirtualPointer::VirtualPointer() = default;

VirtualPointer::~VirtualPointer() {
  Finish();
  read_notifier_.reset();
  write_notifier_.reset();
  // The compositor drops the pointer with the connection.
  if (display_) wl_display_disconnect(display_);
}

void VirtualPointer::OnGlobal(void* data, wl_registry* registry, unsigned name, const char* interface,
                              unsigned /*version*/) {
  auto* self = static_cast<VirtualPointer*>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 && !self->manager_)
    self->manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

bool VirtualPointer::Connect() {
  if (display_) return pointer_ != nullptr;
  display_ = wl_display_connect(nullptr);
  if (!display_) return false;
  static const wl_registry_listener listener = {&VirtualPointer::OnGlobal, &VirtualPointer::OnGlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
  if (!RoundTrip(3000) || !manager_) {
    wl_display_disconnect(display_);
    display_ = nullptr;
    registry_ = nullptr;
    manager_ = nullptr;
    return false;
  }
  // No seat named: the compositor's default one.
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
  // A new device's first event may be lost while the seat takes it in: a
  // motion by nothing is the event to lose, long before any click.
  zwlr_virtual_pointer_v1_motion(pointer_, NowMs(), 0, 0);
  zwlr_virtual_pointer_v1_frame(pointer_);
  if (!RoundTrip(3000)) {
    Lost();
    return false;
  }
  read_notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
  QObject::connect(read_notifier_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
  write_notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Write);
  write_notifier_->setEnabled(false);
  QObject::connect(write_notifier_.get(), &QSocketNotifier::activated, [this] { Flush(); });
  return true;
}

void VirtualPointer::Button(MouseButton button, bool down) {
  zwlr_virtual_pointer_v1_button(pointer_, NowMs(), Code(button),
                                 down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer_);
  held_[static_cast<int>(button)] = down;
}

void VirtualPointer::SendButton(MouseButton button, bool down) {
  if (!pointer_) return;
  Button(button, down);
  Flush();
}

void VirtualPointer::SendClick(MouseButton button, bool repress) {
  if (!pointer_) return;
  Button(button, !repress);
  Button(button, repress);
  Flush();
}

void VirtualPointer::Flush() {
  if (!display_ || !pointer_) return;
  if (wl_display_flush(display_) >= 0) {
    if (write_notifier_) write_notifier_->setEnabled(false);
    return;
  }
  if (errno == EAGAIN) {
    // The socket is full: the rest goes when it takes more.
    if (write_notifier_) write_notifier_->setEnabled(true);
    return;
  }
  Lost();
}

void VirtualPointer::ReadEvents() {
  if (!display_ || !pointer_) return;
  if (wl_display_prepare_read(display_) == 0 && wl_display_read_events(display_) < 0) {
    Lost();
    return;
  }
  if (wl_display_dispatch_pending(display_) < 0) Lost();
}

void VirtualPointer::Lost() {
  // The compositor is gone or dropped us: nothing to send to from now on,
  // and nothing it holds for us.
  pointer_ = nullptr;
  held_ = {};
  // A notifier may be the caller: they go once it returns.
  for (auto* notifier : {&read_notifier_, &write_notifier_})
    if (*notifier) {
      (*notifier)->setEnabled(false);
      notifier->release()->deleteLater();
    }
}

bool VirtualPointer::RoundTrip(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &kSyncListener, &done);
  const int fd = wl_display_get_fd(display_);
  bool ok = true;
  while (!done && ok) {
    if (wl_display_dispatch_pending(display_) < 0) {
      ok = false;
      break;
    }
    if (done) break;
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) {
      ok = false;
      break;
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      ok = false;
      break;
    }
    if (wl_display_prepare_read(display_) != 0) continue;  // events already queued
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, std::min(left, 50));
    if (ready > 0) {
      if (wl_display_read_events(display_) < 0) ok = false;
    } else {
      wl_display_cancel_read(display_);
      if (ready < 0 && errno != EINTR) ok = false;
    }
  }
  wl_callback_destroy(callback);
  return ok && done;
}

void VirtualPointer::Finish(int timeout_ms) {
  if (!pointer_) return;
  for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle})
    if (held_[static_cast<int>(button)]) Button(button, false);
  if (!RoundTrip(timeout_ms)) Lost();
}

}  // namespace pulsator::wlroots
