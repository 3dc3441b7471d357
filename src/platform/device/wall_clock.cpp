/*
 * Gives the local date and time, or the fixed moment while one is set, and writes dates out with
 * English names whatever the locale.
 */
#include "platform/device/wall_clock.h"

#include <ctime>
#include <optional>

namespace vistel {

namespace {
std::optional<LocalDateTime> g_fixed;

constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
}  // namespace

LocalDateTime WallClock::Now() {
    if (g_fixed) return *g_fixed;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0: tm_year 124 and tm_mon 4 become 2024
    // and 5.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            local.tm_wday};
}

void WallClock::SetFixed(const LocalDateTime& at) { g_fixed = at; }

std::string WallClock::LongDate(const LocalDateTime& t) {
    // The weekday is taken as given, not worked out from the date. An out-of-range weekday or
    // month leaves its name empty instead of reading past the table.
    const char* weekday = t.weekday >= 0 && t.weekday < 7 ? kWeekdays[t.weekday] : "";
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "";
    return std::string(weekday) + ", " + std::to_string(t.day) + " " + month + " " + std::to_string(t.year);
}

void WallClock::ResetStatics() { g_fixed.reset(); }

}  // namespace vistel
