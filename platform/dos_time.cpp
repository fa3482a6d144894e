// The clock: the host's real time, or a fake time held as an instant plus,
// when it advances, the monotonic reading taken when it was set. Every
// reading goes through read_now, so date and time always agree.
#include "platform/dos_time.h"

#include <ctime>

namespace platform {

namespace {

// The fake time: on, whether it advances, the instant set and the monotonic
// reading taken then; written by platform/dos_time.cpp only (set_fake_time
// and clear_fake_time, which tests call).
struct FakeClock {
    bool on = false;
    bool advancing = false;
    int64_t seconds = 0;
    timespec mono{};
};
FakeClock fake_clock;

struct instant {
    int64_t seconds;
    long nanos;
};

instant read_now() {
    if (!fake_clock.on) {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return {int64_t(ts.tv_sec), ts.tv_nsec};
    }
    if (!fake_clock.advancing) return {fake_clock.seconds, 0};
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    int64_t ns = (int64_t(ts.tv_sec) - int64_t(fake_clock.mono.tv_sec)) * 1000000000 +
                 (ts.tv_nsec - fake_clock.mono.tv_nsec);
    return {fake_clock.seconds + ns / 1000000000, long(ns % 1000000000)};
}

void split(const instant& now, dos_date& date, dos_clock& time) {
    time_t t = time_t(now.seconds);
    tm local{};
    localtime_r(&t, &local);
    date.year = uint16_t(local.tm_year + 1900);
    date.month = uint8_t(local.tm_mon + 1);
    date.day = uint8_t(local.tm_mday);
    date.weekday = uint8_t(local.tm_wday);
    time.hour = uint8_t(local.tm_hour);
    time.minute = uint8_t(local.tm_min);
    time.second = uint8_t(local.tm_sec > 59 ? 59 : local.tm_sec);
    // A hundredth is 10000000 ns, so 999999999 ns gives 99 and the result never reaches 100.
    time.hundredths = uint8_t(now.nanos / 10000000);
}

} // namespace

void dos_get_date(dos_date& date) {
    // split fills both halves from one reading; this one is dropped.
    dos_clock time{};
    split(read_now(), date, time);
}

void dos_get_time(dos_clock& time) {
    dos_date date{};
    split(read_now(), date, time);
}

void dos_get_date_time(dos_date& date, dos_clock& time) {
    split(read_now(), date, time);
}

int64_t dos_now() {
    return read_now().seconds;
}

void set_fake_time(int64_t seconds, bool advancing) {
    fake_clock.on = true;
    fake_clock.advancing = advancing;
    fake_clock.seconds = seconds;
    clock_gettime(CLOCK_MONOTONIC, &fake_clock.mono);
}

void set_fake_local_time(int year, int month, int day, int hour, int minute, int second,
                         bool advancing) {
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
    // move a summer time by the saving.
    local.tm_isdst = -1;
    set_fake_time(int64_t(mktime(&local)), advancing);
}

void clear_fake_time() {
    fake_clock.on = false;
}

} // namespace platform
