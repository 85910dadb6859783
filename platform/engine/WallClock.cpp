// The wall clock's reading and its two text forms.
#include "platform/engine/WallClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/engine/Application.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine {
namespace {

std::chrono::year_month_day DateOf(const LocalDateTime& t) {
  return std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
         std::chrono::day{static_cast<unsigned>(t.day)};
}


}  // namespace

LocalDateTime ParseLocalDateTime(std::string_view text) {
  LocalDateTime t;
  char tail = 0;
  const std::string copy(text);
  const int read = std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                               &t.minute, &t.second, &tail);
  const bool timeOk = t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
  if (read != 6 || copy.size() != 19 || !timeOk || t.month < 1 || t.month > 12 || t.day < 1 || !DateOf(t).ok()) {
    throw FormatError(ErrorText("CLOCK", copy, "local time: a date and time like \"2026-12-30 10:36:01\" expected"));
  }
  return t;
}

LocalDateTime LocalNow() {
  if (const std::string& fixed = Application::Settings().localTime; !fixed.empty()) return ParseLocalDateTime(fixed);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string LongTimeText(const LocalDateTime& t) {
  char text[16];  // every diagnostic line carries it: one formatting, one allocation
  const int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return std::string(text, static_cast<std::size_t>(length));
}

std::string FullDateTimeText(const LocalDateTime& t) {
  static constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  const std::chrono::weekday weekday{std::chrono::sys_days{DateOf(t)}};
  return std::string(kDays[weekday.c_encoding()]) + ", " + std::to_string(t.day) + " " + kMonths[t.month - 1] + " " +
         std::to_string(t.year) + " " + LongTimeText(t);
}

}  // namespace engine
