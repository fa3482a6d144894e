#include "platform/dos_time.h"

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
    set_fake_local_time(1995, 6, 1, 9, 0, 0);
    int64_t frozen = dos_now();
    timespec pause{0, 20000000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(dos_now(), frozen);

    set_fake_time(frozen, true);
    int64_t a = dos_now();
    nanosleep(&pause, nullptr);
    int64_t b = dos_now();
    EXPECT_GE(a, frozen);
    EXPECT_GE(b, a);
    EXPECT_LT(b, frozen + 3600); // moved on from the fake time, not from the real one

    clear_fake_time();
    EXPECT_GT(dos_now(), int64_t(1600000000)); // the host's clock again
}
