// The wall clock: a fixed time read back in both text forms, and fixed
// times that are refused.
#include "platform/engine/WallClock.h"

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"

namespace {

TEST(WallClockTest, AFixedTimeReadsBackInBothForms) {
  engine::AppSettings settings;
  settings.localTime = "2024-02-29 07:05:09";
  engine::Application::Configure(settings);
  const engine::LocalDateTime now = engine::LocalNow();
  EXPECT_EQ(engine::LongTimeText(now), "07:05:09");
  EXPECT_EQ(engine::FullDateTimeText(now), "Thursday, 29 February 2024 07:05:09");
  engine::Application::Configure({});
  EXPECT_GE(engine::LocalNow().year, 2024);  // the system's time again
}

TEST(WallClockTest, TimesThatDoNotExistAreRefused) {
  for (const char* bad : {"2023-02-29 10:00:00", "2026-13-01 10:00:00", "2026-12-30 24:00:00", "2026-12-30 10:00",
                          "2026-12-30 10:00:00x", "30.12.2026 10:00:00", ""}) {
    EXPECT_THROW(engine::ParseLocalDateTime(bad), engine::FormatError) << bad;
  }
}

}  // namespace
