// The seconds of a run as the import window and `vintrel snapshot` show them, and the clock
// line of a run window.
#include <gtest/gtest.h>

#include <cstdint>

#include "util/OperationEvents.h"

namespace vintrel {
namespace {

// Ties go to the even second: 500 ms gives 0 and 2500 gives 2, while 1500 gives 2. Just over a
// tie, as in 501 and 2501, rounds up.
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

TEST(ElapsedTimeTextTest, ClockAndCounts) {
  const struct {
    std::int64_t Ms;
    const char* Text;
  } clocks[] = {{-5, "0:00"}, {999, "0:00"}, {7000, "0:07"}, {754000, "12:34"}, {3723000, "1:02:03"}};
  for (const auto& c : clocks) EXPECT_EQ(ClockText(c.Ms), c.Text) << c.Ms;
  const struct {
    std::int64_t Value;
    const char* Text;
  } numbers[] = {{0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1000, "1,000"},
                 {1116, "1,116"},
                 {39299, "39,299"},
                 {100000, "100,000"},
                 {1234567, "1,234,567"},
                 {-1234, "-1,234"},
                 {INT64_MIN, "-9,223,372,036,854,775,808"}};
  for (const auto& c : numbers) EXPECT_EQ(GroupedNumber(c.Value), c.Text) << c.Value;
}

TEST(ElapsedTimeTextTest, TimeLeftAtThePaceSoFar) {
  const struct {
    std::int64_t ElapsedMs, PhaseMs, Done, Total;
    // The time left scales the phase time by the share not yet done: 10000 ms × 500/500 gives
    // 0:10, and with 250 of 1000 done, 10000 × 750/250 gives 0:30.
    const char* Text;
  } cases[] = {
      {12000, 10000, 500, 1000, "Elapsed 0:12, about 0:10 left to read the files"},
      {12000, 10000, 250, 1000, "Elapsed 0:12, about 0:30 left to read the files"},
      {12000, 10000, 999, 1000, "Elapsed 0:12, about 0:01 left to read the files"},  // rounded up
      {12000, 10000, 1000, 1000, "Elapsed 0:12"},                                    // all done
      {12000, 10000, 49, 1000, "Elapsed 0:12"},                                      // under a twentieth
      {1500, 900, 500, 1000, "Elapsed 0:01"},                                        // under a second
      {5000, 4000, 0, 0, "Elapsed 0:05"},                                            // no phase
  };
  // Done goes into the failure output, since it sets most of the cases apart.
  for (const auto& c : cases)
    EXPECT_EQ(RunTimeText(c.ElapsedMs, c.PhaseMs, c.Done, c.Total, "to read the files"), c.Text) << c.Done;
}

}  // namespace
}  // namespace vintrel
