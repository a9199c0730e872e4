// The opt-out of Windows' power throttling, against systems that know all,
// part or none of the request (a system refuses a request with a flag it
// does not know).
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/loop/power_throttling.h"

namespace pulsator::win32 {
namespace {

TEST(PowerThrottlingTest, EachSystemGetsAllTheOptOutItKnows) {
  struct Case { const char* system; ULONG known; ULONG taken; };
  const ULONG both = kThrottleExecutionSpeed | kThrottleTimerResolution;
  const Case cases[] = {
      {"Windows 11", both, both},
      {"Windows 10 1709 and later", kThrottleExecutionSpeed, kThrottleExecutionSpeed},
      {"Windows 8 to 10 1703", 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<ULONG> asked;
    ULONG taken = OptOutOfPowerThrottling([&](ULONG mask) {
      asked.push_back(mask);
      return mask != 0 && (mask & ~c.known) == 0;
    });
    EXPECT_EQ(taken, c.taken) << c.system;
    ASSERT_FALSE(asked.empty()) << c.system;
    EXPECT_EQ(asked.front(), both) << c.system << ": both are asked for first";
    for (ULONG mask : asked)
      EXPECT_TRUE(mask & kThrottleExecutionSpeed) << c.system << ": every request keeps the cores";
  }
}

}  // namespace
}  // namespace pulsator::win32
