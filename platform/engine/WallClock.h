// The wall clock: the local date and time, for time stamps that people read.
// A run may fix it (AppSettings::localTime), so that tests and the demo
// write the same bytes at every run.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The configured fixed time, else the system's local time now.
LocalDateTime LocalNow();
// "2026-12-30 10:36:01"; FormatError for any other form or a date that does not exist.
LocalDateTime ParseLocalDateTime(std::string_view text);

// The long time of day: "10:36:01".
std::string LongTimeText(const LocalDateTime& t);
// The full date and time: "Wednesday, 30 December 2026 10:36:01".
std::string FullDateTimeText(const LocalDateTime& t);

}  // namespace engine
