// ANSI mode's row painter: which cells of a row reach the terminal, read
// back through a terminal emulator.
#include "core/params.h"
#include "core/settings.h"
#include "platform/near_heap.h"
#include "support/ansi_capture.h"
#include "support/vterm_screen.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/row_paint.h"
#include "term/shadow.h"
#include "term/tty.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using core::settings;
using namespace term;

std::string take() {
    return test::take_ansi();
}

class RowPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = core::Settings{};
        core::params = core::Params{};
        platform::near_heap_init();
        std::memset(video_mem, 0, sizeof video_mem);
        backend.ansi_sink = test::catch_ansi;
        backend.kbd_source = [] { return -1; };
        tty_info.utf8 = 1;
        key_state.pending_key = 0;
        settings.ansi_mode = 1;
        settings.mono = 1;
        ASSERT_EQ(alloc_shadow(), 1);
        clear_screen();
        settings.cur_attr = attr_of(0);
        vt.feed("\033[?7l" + take());
    }
    void TearDown() override {
        free_shadow();
        backend.ansi_sink = [](const char*, std::size_t) {};
        backend.kbd_source = nullptr;
    }
    // Paints text from column 0 of row 5 in class 0 attributes.
    void paint(const char* text, bool force) {
        RowPainter p(5, force);
        for (uint16_t c = 0; text[c]; ++c)
            p.cell(c, uint8_t(text[c]), attr_of(0), false);
    }
    test::VtermScreen vt;
};

TEST_F(RowPaint, AForcedRowSendsOnlyTheCellsTheTerminalDoesNotShow) {
    paint("hello world", false);
    vt.feed(take());
    ASSERT_EQ(vt.row_text(5), "hello world");
    // Forced, the row sends what differs; the cells the terminal shows (it
    // wrote them, nobody else wrote since) are moved over.
    paint("hello there", true);
    const std::string bytes = take();
    EXPECT_EQ(bytes, "\033[5Dthere");
    vt.feed(bytes);
    EXPECT_EQ(vt.row_text(5), "hello there");
}

TEST_F(RowPaint, AForcedRowSendsEveryCellWhereTheTerminalIsNotKnown) {
    paint("hello", false);
    vt.feed(take());
    // Someone else's bytes: what the terminal shows is not known.
    ansi_puts("\033[6;1HHELLO");
    vt.feed(take());
    paint("hello", true);
    const std::string bytes = take();
    EXPECT_EQ(bytes, "\033[6Hhello");
    vt.feed(bytes);
    EXPECT_EQ(vt.row_text(5), "hello");
}

TEST_F(RowPaint, AForcedRowSendsCellsTheShadowHasButTheTerminalDoesNot) {
    // A paint cut short records the rest of the row in the shadow only.
    stage_at(0, 5);
    for (char ch : std::string("later"))
        stage_char(uint8_t(ch));
    EXPECT_EQ(take(), "");
    paint("later", true);
    const std::string bytes = take();
    EXPECT_EQ(bytes, "\033[6H\033[mlater");
    vt.feed(bytes);
    EXPECT_EQ(vt.row_text(5), "later");
}

} // namespace
