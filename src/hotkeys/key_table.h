// The keys a hot key (and the game key) can be: a fixed, ordered table. A key
// is stored by its row position and registered by its code, so the order is
// part of the settings file's format and must never change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/controls.h"
#include "platform/virtual_key.h"

namespace pulsator {

struct KeyRow {
  const char* name;
  std::int32_t code;
};

constexpr std::size_t kKeyTableSize = 152;

// The rows in table order.
const std::array<KeyRow, kKeyTableSize>& KeyTable();

// Puts the whole table into the three key lists (the left and right hot-key
// lists and the game key's), each row's code as its data. The lists are
// expected empty; no row ends up selected.
void FillKeyLists(ComboBox& left, ComboBox& game, ComboBox& right);

// A row's code as a hot key's key: one byte, so the rows that carry larger
// numbers (the hot-key message's) name no hot key.
std::optional<VirtualKey> HotKeyCode(std::optional<std::int32_t> row_code);

}  // namespace pulsator
