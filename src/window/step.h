// Procedures that apply or save settings run each step on its own: a step that
// fails (a row the list does not have, a value that does not convert) is
// skipped without a word and the next step runs.
#pragma once

#include <exception>

namespace pulsator {

template <typename F>
void Step(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace pulsator
