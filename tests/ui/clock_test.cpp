// The menu clock: its 12-hour form and when it is redrawn, on a clock that
// is set by hand and on one that moves on, alone and in the waiting menu.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dos_time.h"
#include "support/files.h"
#include "support/headless.h"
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

// On a clock that moves on by itself every call is checked against the
// readings taken just before and just after it: a call that draws must see
// the new minute, a call that does not must have started in the old one.
TEST_F(ClockTest, AMovingClockIsRedrawnOnceWhenTheMinuteTurns) {
    platform::set_fake_local_time(2025, 9, 7, 22, 5, 58, true);
    ASSERT_EQ(ui::clock_update(), 1);
    EXPECT_EQ(shown(), "Sun Sep  7 10:05 pm 2025");
    // Something else writes over the clock, so that a needless redraw shows.
    term::goto_cell(26, 1);
    term::put_str("xxxx");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int calls = 0, draws = 0;
    while (draws == 0 && std::chrono::steady_clock::now() < deadline) {
        platform::dos_clock before{}, after{};
        platform::dos_get_time(before);
        const uint16_t drew = ui::clock_update();
        platform::dos_get_time(after);
        ++calls;
        if (drew) {
            ++draws;
            EXPECT_EQ(after.minute, 6)
                << "redrawn at call " << calls << " before the minute turned";
        } else {
            ASSERT_EQ(before.minute, 5) << "call " << calls << " missed the new minute";
            ASSERT_EQ(text_at(26, 1, 4), "xxxx")
                << "call " << calls << " wrote yet said it did not";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(draws, 1) << "the clock did not turn over within 3 s (" << calls << " calls)";
    EXPECT_GT(calls, 1) << "the seconds before the turn were not polled";
    EXPECT_EQ(shown(), "Sun Sep  7 10:06 pm 2025");

    // The new minute has just begun: a while of calls draws nothing more.
    term::goto_cell(26, 1);
    term::put_str("xxxx");
    const auto quiet_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < quiet_end) {
        ASSERT_EQ(ui::clock_update(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(text_at(26, 1, 4), "xxxx");
}

TEST_F(ClockTest, FollowsTheTopRow) {
    app::set_window_top(4);
    platform::set_fake_local_time(2025, 1, 2, 8, 0, 0);
    EXPECT_EQ(ui::clock_update(), 1);
    EXPECT_EQ(text_at(26, 5, 24), "Thu Jan  2 08:00 am 2025");
    EXPECT_EQ(row_text(1), "");
}

// The whole program's menu in ANSI mode, where every drawing of the clock
// goes out to the terminal, over a clock that moves on from 14:30:58: the
// clock goes out once for 02:30 pm and, when the minute turns while the menu
// waits, once for 02:31 pm, at column 26 of row 1 with the cursor sent back
// to the selection digit (column 39 of row 11). The seconds polled in
// between send nothing at all.
TEST(MenuClock, TheWaitingMenuRedrawsTheClockWhenTheMinuteTurnsAndNotBefore) {
    const std::filesystem::path dir = test::sample_dir("clock");
    ASSERT_FALSE(dir.empty());
    test::RunOptions o;
    o.year = 2024;
    o.month = 3;
    o.day = 5;
    o.hour = 14;
    o.minute = 30;
    o.second = 58;
    o.clock_advancing = true;
    using test::gap_ms, test::keys, test::snapshot;
    const test::RunResult r =
        test::headless_run({"qe", "-a", "-o"}, dir.string(),
                           {snapshot("start"), gap_ms(3500), snapshot("turned"), keys("9")}, o);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 0);

    const std::string old_clock = "Tue Mar  5 02:30 pm 2024",
                      new_clock = "Tue Mar  5 02:31 pm 2024";
    const test::Screen& start = r.screen("start");
    const test::Screen& turned = r.screen("turned");
    EXPECT_EQ(start.shadow_line(1).substr(0, 50), "\xBA" + std::string(25, ' ') + old_clock);
    EXPECT_EQ(turned.shadow_line(1).substr(0, 50), "\xBA" + std::string(25, ' ') + new_clock);

    auto times = [&](const std::string& what) {
        int n = 0;
        for (auto at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(times(old_clock), 1) << "the clock was drawn again within its minute";
    EXPECT_EQ(times(new_clock), 1);
    ASSERT_LE(start.out_size, turned.out_size);
    EXPECT_EQ(r.out.substr(start.out_size, turned.out_size - start.out_size),
              "\0337\x1b[2;27H\x1b[m" + new_clock + "\0338");
}

} // namespace
