// A plain Wayland window that stands in for a game asking the compositor to
// keep the keyboard's shortcuts off while it has the focus (the
// keyboard-shortcuts-inhibit protocol, as SDL does with its keyboard-grab
// hint). One line each:
//   ready              the window is mapped
//   focus in|out       it got or lost the keyboard focus
//   inhibited|released the compositor turned the shortcuts off / on again for it
//   key <evdev code>   a key pressed into it
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct Probe {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* inhibit_manager = nullptr;
  wl_surface* surface = nullptr;
  bool drawn = false;
  wl_keyboard* keyboard = nullptr;
};

void Say(const char* format, unsigned value = 0) {
  std::printf(format, value);
  std::printf("\n");
  std::fflush(stdout);
}

// --- the inhibitor -------------------------------------------------------------------

void OnActive(void*, zwp_keyboard_shortcuts_inhibitor_v1*) { Say("inhibited"); }
void OnInactive(void*, zwp_keyboard_shortcuts_inhibitor_v1*) { Say("released"); }
const zwp_keyboard_shortcuts_inhibitor_v1_listener kInhibitorListener = {OnActive, OnInactive};

// --- the window --------------------------------------------------------------------

wl_buffer* FilledBuffer(wl_shm* shm, int width, int height) {
  const int stride = width * 4;
  const int size = stride * height;
  const int fd = memfd_create("inhibit-probe", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  std::memset(pixels, 0x80, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* probe = static_cast<Probe*>(data);
  xdg_surface_ack_configure(surface, serial);
  if (probe->drawn) return;
  wl_buffer* buffer = FilledBuffer(probe->shm, 640, 400);
  if (!buffer) {
    Say("no buffer");
    return;
  }
  wl_surface_attach(probe->surface, buffer, 0, 0);
  wl_surface_commit(probe->surface);
  probe->drawn = true;
  Say("ready");
  // The compositor turns it on whenever the window has the keyboard focus.
  zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
      probe->inhibit_manager, probe->surface, probe->seat);
  zwp_keyboard_shortcuts_inhibitor_v1_add_listener(inhibitor, &kInhibitorListener, probe);
}
const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {OnPing};

// --- the keyboard ------------------------------------------------------------------

void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("focus in"); }
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Say("focus out"); }
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Say("key %u", key);
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

// A seat without a keyboard (a headless compositor before the first virtual
// one) offers none until one comes.
void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto* probe = static_cast<Probe*>(data);
  if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) || probe->keyboard) return;
  probe->keyboard = wl_seat_get_keyboard(seat);
  wl_keyboard_add_listener(probe->keyboard, &kKeyboardListener, probe);
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

// --- the globals -------------------------------------------------------------------

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* probe = static_cast<Probe*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    probe->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    probe->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, wl_seat_interface.name) == 0)
    probe->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    probe->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  else if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0)
    probe->inhibit_manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    Say("no Wayland display");
    return 1;
  }
  Probe probe;
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, &probe);
  wl_display_roundtrip(display);
  if (!probe.compositor || !probe.shm || !probe.seat || !probe.wm_base || !probe.inhibit_manager) {
    Say("the compositor lacks a global this probe needs");
    return 1;
  }
  xdg_wm_base_add_listener(probe.wm_base, &kWmBaseListener, &probe);
  wl_seat_add_listener(probe.seat, &kSeatListener, &probe);
  probe.surface = wl_compositor_create_surface(probe.compositor);
  xdg_surface* surface = xdg_wm_base_get_xdg_surface(probe.wm_base, probe.surface);
  xdg_surface_add_listener(surface, &kSurfaceListener, &probe);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, &probe);
  xdg_toplevel_set_title(toplevel, "inhibit probe");
  xdg_toplevel_set_app_id(toplevel, "inhibit_probe");
  wl_surface_commit(probe.surface);
  while (wl_display_dispatch(display) != -1) {
  }
  return 0;
}
