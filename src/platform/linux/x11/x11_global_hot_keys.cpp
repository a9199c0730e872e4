#include "platform/linux/x11/x11_global_hot_keys.h"

namespace pulsator::x11 {

HotKeyResult X11GlobalHotKeys::Register(int id, std::uint8_t modifiers, VirtualKey key_code) {
  HotKeyResult result = session_.GrabHotKey(id, modifiers, key_code);
  ReadSoonIfQueued();
  return result;
}

void X11GlobalHotKeys::Unregister(int id) {
  session_.UngrabHotKey(id);
  ReadSoonIfQueued();
}

void X11GlobalHotKeys::ReadSoonIfQueued() {
  if (session_.HasQueuedEvents() && read_soon_) read_soon_();
}

void X11GlobalHotKeys::ReadEvents() {
  while (std::optional<int> id = session_.NextHotKeyPress())
    if (on_press_) on_press_(*id);
}

}  // namespace pulsator::x11
