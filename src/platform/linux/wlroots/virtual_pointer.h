// Clicks through the wlroots virtual-pointer protocol
// (zwlr_virtual_pointer_manager_v1: sway and the other wlroots compositors,
// which offer no RemoteDesktop portal), on a Wayland connection of its own,
// apart from the toolkit's.
//
// How sway behaves shapes this: a brand-new virtual pointer that is the
// seat's only one may lose its first event, and sway 1.7 crashed when one
// came and went just after an XWayland window mapped, so one pointer lives
// as long as the program; each event is followed by a `frame`; and a button
// held when the client goes (ends, crashes, destroys the device) stays down
// in the compositor, so every way out releases what we hold (Finish).
#pragma once

#include <array>
#include <memory>

#include "platform/pointer_input.h"

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace pulsator::wlroots {

class VirtualPointer : public PointerInput {
 public:
  VirtualPointer();
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // Connects to the compositor ($WAYLAND_DISPLAY) and makes the pointer;
  // false where there is no compositor or it does not offer the protocol.
  // Its replies are read on the event loop (Qt's).
  bool Connect();
  bool Connected() const { return pointer_ != nullptr; }
  // Releases every button we hold and waits (at most timeout_ms) until the
  // compositor has read it. Every way out runs it; clicks may follow.
  void Finish(int timeout_ms = 1000);
  bool ButtonHeld(MouseButton button) const { return held_[static_cast<int>(button)]; }

  void SendButton(MouseButton button, bool down) override;
  void SendClick(MouseButton button, bool repress) override;
  // The compositor hands the events to whatever window is under the
  // pointer, Wayland or X11: only a lost connection reaches nothing.
  bool InputReachesForeground() override { return pointer_ != nullptr; }

 private:
  static void OnGlobal(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version);
  static void OnGlobalRemove(void*, wl_registry*, unsigned) {}
  void Button(MouseButton button, bool down);
  // Hands what waits to the compositor; a full socket is written later.
  void Flush();
  void ReadEvents();
  void Lost();
  // Waits for the compositor to answer a sync: it has read all before it.
  bool RoundTrip(int timeout_ms);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  std::array<bool, 3> held_{};  // left, right, middle
  std::unique_ptr<QSocketNotifier> read_notifier_;
  std::unique_ptr<QSocketNotifier> write_notifier_;
};

}  // namespace pulsator::wlroots
