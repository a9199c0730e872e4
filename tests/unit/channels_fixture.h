// Both channels enabled from a settings file: left on F8 every 100 ms, right
// on F9 every 250 ms, normal clicking.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "test_keys.h"

namespace pulsator::fixture {

inline constexpr VirtualKey kF9{0x78};
inline constexpr Color kGreen = 0x00008000, kRed = 0x000000FF;

using Events = std::vector<std::pair<FakePlatform::Millis, ButtonEvent>>;

class ChannelsTest : public AppTest {
 protected:
  // Left on F8 every 100 ms, right on F9 every 250 ms, both enabled;
  // `changes` replaces or adds keys.
  void StartWith(const std::map<std::string, std::string>& changes = {}) {
    std::map<std::string, std::string> keys = {
        {"DisabledLeft", "0"},      {"DisabledRight", "0"},   {"ButtonNr", "89"},
        {"RightButtonNr", "90"},    {"IntervalLeft", "100"},  {"IntervalRight", "250"},
        {"LeftButtonHold", "0"},    {"RightButtonHold", "0"}};
    for (const auto& [k, v] : changes) keys[k] = v;
    std::string text = "[Settings]\n";
    for (const auto& [k, v] : keys) text += k + "=" + v + "\n";
    WriteIni(text);
    Start();
  }
  Events Mouse() const {
    Events out;
    for (const auto& m : platform.mouse) out.emplace_back(m.time, m.event);
    return out;
  }
  std::string Title() { return win().Window().Caption(); }
};

}  // namespace pulsator::fixture
