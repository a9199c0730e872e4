// A key as the tool names it on every system: its Windows virtual-key code.
// The key table, the hot keys and the key capture speak in these codes; the
// X11 back end maps them to its own key symbols and back.
#pragma once

#include <cstdint>
#include <optional>

namespace pulsator {

enum class VirtualKey : std::uint8_t {
  NoKey = 0,  // a key event no key of the table stands for; also: swallowed
  Control = 0x11,
  Menu = 0x12,  // Alt
};

constexpr std::uint8_t CodeOf(VirtualKey key) { return static_cast<std::uint8_t>(key); }

// The key a number names, when it fits a virtual-key code (one byte).
constexpr std::optional<VirtualKey> VirtualKeyOfCode(std::int64_t code) {
  if (code < 0 || code > 0xFF) return std::nullopt;
  return static_cast<VirtualKey>(code);
}

}  // namespace pulsator
