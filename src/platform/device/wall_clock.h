#pragma once
// The device's calendar clock in local time, for what the user reads as a date or a
// time of day (the game clocks of Time are not it). Tests stand it still at a moment
// of their choosing. Main thread only.

#include <string>

namespace vistel {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;  // 0 = Sunday
};

struct WallClock {
    static LocalDateTime Now();
    // From now on Now() returns `at` (a clock standing still) until ResetStatics.
    static void SetFixed(const LocalDateTime& at);
    // "Thursday, 9 May 2024": the long date the device shows.
    static std::string LongDate(const LocalDateTime& t);
    static void ResetStatics();
};

}  // namespace vistel
