// The panel-clearing helpers of the main menu and the print job: they blank
// the inside of a framed area and leave the frame sides standing.
#include "ui/panel.h"

#include "core/settings.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/video.h"
#include "ui/rect.h"

namespace ui {

using core::settings;

namespace {

// The inside is blanked in class 0, whatever class the caller left. Console
// mode clears the rectangle's inside; ANSI mode erases each inner row to its
// end, records the blanks in the shadow and redraws the sides.
void clear_inside(uint16_t top, uint16_t bottom) {
    settings.cur_attr = term::attr_of(0);
    if (!settings.ansi_mode) {
        rect_clear(rect{0, top, 79, bottom});
        return;
    }
    const uint16_t left = settings.left_col;
    const uint16_t right = settings.right_col;
    const uint8_t side = settings.plain_chars ? '|' : 0xBA;
    for (uint16_t row = static_cast<uint16_t>(top + 1); row < bottom; ++row) {
        term::goto_cell(left, row);
        term::put_repeat(' ', 80); // erase to the end of the row
        term::goto_cell(left, row);
        for (uint16_t c = left; c <= right; ++c)
            term::shadow_put(' ');
        term::put_char_at(side, left, row);
        term::put_char_at(side, right, row);
    }
}

} // namespace

void clear_panel() {
    clear_inside(static_cast<uint16_t>(settings.top_row + 4),
                 static_cast<uint16_t>(settings.top_row + 12));
}

void clear_prompt_panel() {
    clear_inside(settings.top_row, static_cast<uint16_t>(settings.top_row + 4));
}

void put_blinking_word(uint16_t col, uint16_t row, const char* text) {
    term::goto_cell(col, row);
    settings.cur_attr = term::attr_of(3);
    term::wait_retrace();
    const char* p = text;
    while (*p && *p != ' ')
        term::put_char(static_cast<uint8_t>(*p++));
    settings.cur_attr = term::attr_of(0);
    term::put_str(p);
}

} // namespace ui
