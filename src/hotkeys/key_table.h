// The keys a hot key (and the game key) can be: a fixed, ordered table. A key
// is stored by its row position and registered by its code, so the order is
// part of the settings file's format and must never change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pulsator {

struct KeyRow {
  const char* name;
  std::int32_t code;
};

constexpr std::size_t kKeyTableSize = 152;

// The rows in table order.
const std::array<KeyRow, kKeyTableSize>& KeyTable();

}  // namespace pulsator
