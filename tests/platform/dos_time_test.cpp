#include "platform/dos_time.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct reading {
    dos_date date;
    dos_clock time;
};

reading read_clock() {
    reading r{};
    dos_get_date_time(r.date, r.time);
    return r;
}

class DosClock : public ::testing::Test {
  protected:
    void TearDown() override { clear_fake_time(); }
};

} // namespace

TEST_F(DosClock, FakeLocalTimeReadsBackFieldForField) {
    struct {
        int y, mo, d, h, mi, s, weekday;
    } cases[] = {
        {2024, 2, 29, 22, 5, 7, 4}, // leap day, a Thursday
        {1999, 12, 31, 23, 59, 59, 5},
        {2000, 1, 1, 0, 0, 0, 6},
        {2023, 7, 16, 12, 0, 30, 0}, // a Sunday in summer time, where there is one
    };
    for (const auto& c : cases) {
        set_fake_local_time(c.y, c.mo, c.d, c.h, c.mi, c.s);
        reading r = read_clock();
        EXPECT_EQ(r.date.year, c.y);
        EXPECT_EQ(r.date.month, c.mo);
        EXPECT_EQ(r.date.day, c.d);
        EXPECT_EQ(r.date.weekday, c.weekday) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(r.time.hour, c.h);
        EXPECT_EQ(r.time.minute, c.mi);
        EXPECT_EQ(r.time.second, c.s);
        EXPECT_EQ(r.time.hundredths, 0);
        dos_date date{};
        dos_clock time{};
        dos_get_date(date);
        dos_get_time(time);
        EXPECT_EQ(date.day, c.d);
        EXPECT_EQ(time.minute, c.mi);
    }
}

TEST_F(DosClock, FakeInstantIsShownInTheLocalZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    set_fake_time(0);
    reading r = read_clock();
    EXPECT_EQ(dos_now(), 0);
    EXPECT_EQ(r.date.year, 1970);
    EXPECT_EQ(r.date.month, 1);
    EXPECT_EQ(r.date.day, 1);
    EXPECT_EQ(r.date.weekday, 4);
    EXPECT_EQ(r.time.hour, 0);
    setenv("TZ", "EST5", 1); // five hours behind, no summer time
    tzset();
    r = read_clock();
    EXPECT_EQ(r.date.year, 1969);
    EXPECT_EQ(r.date.day, 31);
    EXPECT_EQ(r.time.hour, 19);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(DosClock, FrozenFakeTimeStaysAdvancingMovesOnClearedIsReal) {
    // Frozen: 30 ms later the reading is the same to the hundredth (a clock
    // that moved would show some hundredths by then).
    set_fake_local_time(1995, 6, 1, 9, 0, 0);
    const int64_t frozen = dos_now();
    timespec pause{0, 30000000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(dos_now(), frozen);
    reading still = read_clock();
    EXPECT_EQ(still.time.hour, 9);
    EXPECT_EQ(still.time.minute, 0);
    EXPECT_EQ(still.time.second, 0);
    EXPECT_EQ(still.time.hundredths, 0);

    // Advancing: it starts at the set instant, shows hundredths as real time
    // goes by, and turns to the next second one real second after it was set,
    // not before. Each reading is bracketed by the real clock, so a test that
    // is descheduled can be late but never wrong.
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const auto set_before = steady_clock::now();
    set_fake_time(frozen, true);
    const auto set_after = steady_clock::now();
    EXPECT_EQ(dos_now(), frozen);
    nanosleep(&pause, nullptr);
    reading moving = read_clock();
    EXPECT_GE(moving.time.second * 100 + moving.time.hundredths, 3)
        << "30 ms after the set instant";

    const auto deadline = set_before + std::chrono::seconds(5);
    steady_clock::duration last_old_read{}, first_new_read{};
    int64_t now = frozen;
    while (steady_clock::now() < deadline) {
        const auto before = steady_clock::now();
        now = dos_now();
        const auto after = steady_clock::now();
        if (now != frozen) {
            first_new_read = after - set_before; // no shorter than the fake time passed
            break;
        }
        last_old_read = before - set_after; // no longer than the fake time passed
        timespec tick{0, 1000000};
        nanosleep(&tick, nullptr);
    }
    ASSERT_EQ(now, frozen + 1) << "an advancing clock did not turn over within 5 s";
    EXPECT_GE(first_new_read, milliseconds(1000)) << "the second turned too early";
    EXPECT_LT(last_old_read, milliseconds(1000)) << "the second turned too late";
    reading next = read_clock();
    EXPECT_EQ(next.date.day, 1);
    EXPECT_EQ(next.time.hour, 9);
    EXPECT_EQ(next.time.minute, 0);
    EXPECT_EQ(next.time.second, 1);

    clear_fake_time();
    EXPECT_GT(dos_now(), int64_t(1600000000)); // the host's clock again
}
