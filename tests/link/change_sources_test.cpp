// Which device news the build listens to: udev and the rescan, or, built
// without udev (macOS, the BSDs), the rescan alone.
#include <gtest/gtest.h>

#include "link/change_sources.h"

TEST(PlatformChangeSources, UdevWhereBuiltWithItAndTheRescanAlways) {
  const auto sources = PlatformChangeSources();
#if SERVO_WITH_UDEV
  EXPECT_EQ(sources.size(), 2u);
#else
  EXPECT_EQ(sources.size(), 1u);
#endif
  for (const auto& source : sources) EXPECT_NE(source, nullptr);
}
