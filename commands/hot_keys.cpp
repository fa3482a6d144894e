#include "commands/hot_keys.h"

#include "core/settings.h"
#include "platform/near_heap.h"
#include "term/key_codes.h"
#include "term/output.h"
#include "term/shadow.h"
#include "ui/message.h"
#include "ui/rect.h"

namespace commands {

uint16_t (*hot_key_action)(uint16_t key) = nullptr;
void (*hot_key_reload)() = nullptr;

namespace {

using core::settings;

const char* program_of(uint8_t code) {
    switch (code) {
    case term::keys::alt_e:
    case term::keys::ctrl_w: return "SECOND COPY";
    case term::keys::alt_z:
    case term::keys::ctrl_o: return "SHELL";
    default: return "SPELLING CHECK";
    }
}

} // namespace

void run_hot_key(uint8_t code) {
    if (!hot_key_action) {
        if (code != term::keys::shift_f2 || settings.in_doc) ui::not_available(program_of(code));
        return;
    }
    ui::rect rows{0, settings.top_row, 79, settings.bottom_row};
    uint16_t buf = 0;
    // The key was awaited by someone who goes on writing where it was.
    uint8_t keep_attr = settings.cur_attr;
    uint16_t keep_pos = settings.vid_offset;
    // A screen that can be read back is saved and put back; ANSI mode's is
    // repainted from the shadow.
    const bool readable = term::screen_readable();
    if (readable) {
        buf = platform::near_alloc(ui::rect_size(rows));
        if (buf == 0) {
            ui::prompt("No memory for saving window!");
            return;
        }
        ui::rect_save(0, rows, buf);
    }
    term::clear_for_program();

    uint16_t reload = hot_key_action(code);
    if (!hot_key_reload) reload = 0;

    if (readable) {
        ui::rect_save(1, rows, buf);
        platform::near_free(buf);
    } else if (!reload) {
        term::redraw_screen();
    }
    settings.cur_attr = keep_attr;
    term::set_output_pos(keep_pos);
    if (reload) hot_key_reload();
}

} // namespace commands
