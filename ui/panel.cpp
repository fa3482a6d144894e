// The panel-clearing helpers of the main menu and the print job: they blank
// the inside of a framed area and leave the frame sides standing.
#include "ui/panel.h"

#include "core/settings.h"
#include "term/output.h"
#include "term/video.h"

namespace ui {

using core::settings;

namespace {

// The inside is blanked in class 0, whatever class the caller left.
void clear_inside(uint16_t top, uint16_t bottom) {
    settings.cur_attr = term::attr_of(0);
    term::blank_frame_inside(top, bottom, settings.plain_chars ? '|' : 0xBA);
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
