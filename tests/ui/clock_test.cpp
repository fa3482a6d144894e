// The menu clock: its 12-hour form and when it is redrawn.
#include <string>

#include "platform/dos_time.h"
#include "ui/clock.h"
#include "ui/ui_fixture.h"

namespace {

using namespace uitest;
using core::settings;

class ClockTest : public ConsoleTest {
  protected:
    void TearDown() override {
        platform::clear_fake_time();
        ConsoleTest::TearDown();
    }
    std::string shown() { return text_at(26, settings.top_row + 1, 24); }
};

TEST_F(ClockTest, TwelveHourForms) {
    struct Case {
        int hour, minute;
        const char* text;
    } cases[] = {
        {22, 5, "Sun Sep  7 10:05 pm 2025"},  {0, 30, "Sun Sep  7 12:30 am 2025"},
        {12, 0, "Sun Sep  7 12:00 pm 2025"},  {1, 0, "Sun Sep  7 01:00 am 2025"},
        {11, 59, "Sun Sep  7 11:59 am 2025"}, {13, 7, "Sun Sep  7 01:07 pm 2025"},
        {23, 59, "Sun Sep  7 11:59 pm 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::clock_reset();
        platform::set_fake_local_time(2025, 9, 7, c.hour, c.minute, 42);
        EXPECT_EQ(ui::clock_update(), 1);
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(attr_at(26, 1), cls(0));
    }
}

TEST_F(ClockTest, DateFieldsInTheCtimeLayout) {
    platform::set_fake_local_time(2026, 12, 31, 9, 15, 0);
    EXPECT_EQ(ui::clock_update(), 1);
    EXPECT_EQ(shown(), "Thu Dec 31 09:15 am 2026");
    EXPECT_EQ(char_at(50, 1), ' ') << "nothing after the year";
}

TEST_F(ClockTest, RedrawsOnlyWhenTheMinuteChanges) {
    platform::set_fake_local_time(2025, 9, 7, 22, 5, 9);
    EXPECT_EQ(ui::clock_update(), 1);
    // Something else writes over the clock; only the seconds move on.
    term::goto_cell(26, 1);
    term::put_str("xxxx");
    platform::set_fake_local_time(2025, 9, 7, 22, 5, 59);
    EXPECT_EQ(ui::clock_update(), 0);
    EXPECT_EQ(text_at(26, 1, 4), "xxxx");
    platform::set_fake_local_time(2025, 9, 7, 22, 6, 0);
    EXPECT_EQ(ui::clock_update(), 1);
    EXPECT_EQ(shown(), "Sun Sep  7 10:06 pm 2025");
    // Ten minutes or a day later the last digit is the same, yet it is a new minute.
    platform::set_fake_local_time(2025, 9, 7, 22, 16, 0);
    EXPECT_EQ(ui::clock_update(), 1);
    platform::set_fake_local_time(2025, 9, 8, 22, 16, 0);
    EXPECT_EQ(ui::clock_update(), 1);
    EXPECT_EQ(shown(), "Mon Sep  8 10:16 pm 2025");
    // clock_reset makes the next call draw.
    ui::clock_reset();
    EXPECT_EQ(ui::clock_update(), 1);
}

TEST_F(ClockTest, FollowsTheTopRow) {
    app::set_window_top(4);
    platform::set_fake_local_time(2025, 1, 2, 8, 0, 0);
    EXPECT_EQ(ui::clock_update(), 1);
    EXPECT_EQ(text_at(26, 5, 24), "Thu Jan  2 08:00 am 2025");
    EXPECT_EQ(row_text(1), "");
}

} // namespace
