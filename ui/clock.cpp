// The menu clock. clock_shown.text is the last clock text shown (empty after
// clock_reset); clock_shown.minute the date and time up to the minutes it
// showed, in the C library's ctime layout.
#include "ui/clock.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "platform/dos_time.h"
#include "term/keyboard.h"
#include "term/output.h"

namespace ui {

namespace {

constexpr const char* day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Up to position 15 (the last digit of the minutes) of the ctime text.
constexpr unsigned minute_end = 16;

// The clock as last shown; written by ui/clock.cpp only.
struct ClockShown {
    char text[26] = "";
    char minute[minute_end] = "";
};
ClockShown clock_shown;

} // namespace

uint16_t clock_update() {
    platform::dos_date date;
    platform::dos_clock time;
    platform::dos_get_date_time(date, time);

    // "Sun Sep  7 22:05:09 2025\n": the hour at 11, minutes at 14, seconds at 17.
    char text[32];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %02d:%02d:%02d %d\n",
                  day_names[date.weekday % 7], month_names[(date.month + 11) % 12], date.day,
                  time.hour % 24, time.minute % 60, time.second % 60, date.year % 10000);

    // The waiting reader need not look again before the minute turns (a
    // little after it, so that the new minute is read).
    const uint32_t left_ms = (60u - time.second % 60) * 1000u - time.hundredths % 100 * 10u + 5u;
    term::idle_due(left_ms * 10u);

    // Every field up to the minutes is compared, so a clock that was not
    // looked at for ten minutes (or a day) still notices the change.
    if (clock_shown.text[0] && std::memcmp(text, clock_shown.minute, minute_end) == 0) return 0;
    std::memcpy(clock_shown.minute, text, minute_end);

    int hour = (text[11] - '0') * 10 + (text[12] - '0');
    char half = hour >= 12 ? 'p' : 'a';
    hour = hour % 12 == 0 ? 12 : hour % 12;
    text[11] = char('0' + hour / 10);
    text[12] = char('0' + hour % 10);
    text[16] = ' ';
    text[17] = half;
    text[18] = 'm';
    text[24] = 0;

    std::memcpy(clock_shown.text, text, sizeof clock_shown.text);
    term::goto_cell(26, uint16_t(core::settings.top_row + 1));
    term::put_plain(clock_shown.text);
    return 1;
}

void clock_reset() {
    clock_shown.text[0] = 0;
    clock_shown.minute[0] = 0;
    // The reader that waits for the next key returns at once, so the menu
    // draws the clock before it waits (after a dialogue whose last poll
    // found no key, it would wait for a key first).
    term::idle_due(0);
}

} // namespace ui
