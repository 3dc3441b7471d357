/*
 * Two labels that read the wall clock each frame, format it and write the result into their Text;
 * without a display they do nothing.
 */
#include "ui/time_display.h"

#include <cstdio>

#include "platform/core/fields.h"
#include "platform/device/wall_clock.h"
#include "platform/ui/text.h"

namespace vistel {

void TimeDisplay::Fields(FieldVisitor& v) { v("display", display); }

void TimeDisplay::Update() {
    if (!display) return;
    const LocalDateTime now = WallClock::Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    // Written only on a change, so most frames leave the label alone.
    if (display->text != buf) display->text = buf;
}

void DateDisplay::Fields(FieldVisitor& v) { v("display", display); }

void DateDisplay::Update() {
    if (!display) return;
    std::string date = WallClock::LongDate(WallClock::Now());
    if (display->text != date) display->text = std::move(date);
}

}  // namespace vistel
