// The DOS clock (int 21h functions 2Ah date and 2Ch time): local time of the
// host, or a fake time that tests set. While a fake time is set every reading
// is that time; an advancing fake time moves on with the real clock from the
// moment it was set, a frozen one (the default) never moves.
#pragma once

#include <cstdint>

namespace platform {

// Function 2Ah.
struct dos_date {
    uint16_t year;   // 1980-2099 on DOS; here any year
    uint8_t month;   // 1-12
    uint8_t day;     // 1-31
    uint8_t weekday; // 0 = Sunday
};

// Function 2Ch.
struct dos_clock {
    uint8_t hour;       // 0-23
    uint8_t minute;     // 0-59
    uint8_t second;     // 0-59 (a leap second reads as 59)
    uint8_t hundredths; // 0-99; 0 for a frozen fake time
};

// Function 2Ah: today's date.
void dos_get_date(dos_date& date);

// Function 2Ch: the time of day.
void dos_get_time(dos_clock& time);

// Date and time of one reading, so that a reading near midnight never pairs
// one day's date with the next day's time.
void dos_get_date_time(dos_date& date, dos_clock& time);

// The current time in seconds since 1970-01-01 00:00 UTC (fake time included).
int64_t dos_now();

// From now on the clock reads `seconds` (since 1970-01-01 UTC), frozen or,
// with advancing, moving on with the real clock.
void set_fake_time(int64_t seconds, bool advancing = false);

// As set_fake_time, for a local date and time (month 1-12); the local time
// zone decides the instant, so a test sees exactly these fields back.
void set_fake_local_time(int year, int month, int day, int hour, int minute, int second,
                         bool advancing = false);

// Back to the host's clock.
void clear_fake_time();

} // namespace platform
