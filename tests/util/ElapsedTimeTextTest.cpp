// The seconds of a run as the import window and `vintrel snapshot` show them.
#include <gtest/gtest.h>

#include <cstdint>

#include "util/OperationEvents.h"

namespace vintrel {
namespace {

TEST(ElapsedTimeTextTest, RoundsToTheNearestSecondWithTiesToEven) {
  const struct {
    std::int64_t Ms;
    const char* Text;
  } cases[] = {
      {0, "Time 0 seconds"},    {499, "Time 0 seconds"},  {500, "Time 0 seconds"},  {501, "Time 1 seconds"},
      {1500, "Time 2 seconds"}, {2500, "Time 2 seconds"}, {2501, "Time 3 seconds"}, {61000, "Time 61 seconds"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedTimeText(c.Ms), c.Text) << c.Ms;
}

}  // namespace
}  // namespace vintrel
