#include "platform/linux/portal/shortcut_trigger.h"

#include "platform/global_hot_keys.h"
#include "platform/linux/x11/x11_keymap.h"

#include <QKeySequence>
#include <QString>

namespace pulsator::portal {

std::optional<std::string> TriggerFor(std::uint8_t modifiers, VirtualKey key_code) {
  if (modifiers & ~kKnownModifiers) return std::nullopt;
  const std::optional<std::string> name = x11::XkbNameOf(key_code);
  if (!name) return std::nullopt;
  std::string trigger;
  if (modifiers & kModControl) trigger += "CTRL+";
  if (modifiers & kModAlt) trigger += "ALT+";
  if (modifiers & kModShift) trigger += "SHIFT+";
  if (modifiers & kModWin) trigger += "LOGO+";
  return trigger + *name;
}

namespace {

// One combination, or none where the text is not one Qt can read.
std::optional<QKeyCombination> CombinationIn(const std::string& text) {
  const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
  return sequence[0];
}

}  // namespace

bool NamesAnotherCombination(const std::string& asked_trigger, const std::string& description) {
  const std::optional<QKeyCombination> asked = CombinationIn(asked_trigger);
  const std::optional<QKeyCombination> firing = CombinationIn(description);
  return asked && firing && *asked != *firing;
}

}  // namespace pulsator::portal
