#include "commands/hot_keys.h"

#include "commands/edit_loop.h"
#include "commands/shell.h"
#include "core/settings.h"
#include "platform/near_heap.h"
#include "term/key_codes.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/video.h"
#include "ui/message.h"
#include "ui/rect.h"

namespace commands {

using core::settings;

void run_hot_key(uint8_t code) {
    // A paint of the edit a key cut short is finished before the screen is
    // saved: the program's own screen and the one put back are whole.
    finish_cut_paints();
    // A taller screen's rows beyond the 25-row screen's are kept aside.
    const int taller = term::screen_size.rows - 25;
    ui::rect rows{0, settings.top_row, 79, uint8_t(settings.bottom_row - taller)};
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
        term::keep_tall_rows(0);
    }
    term::clear_for_program();

    const uint16_t reload = run_program_key(code);

    if (readable) {
        ui::rect_save(1, rows, buf);
        term::keep_tall_rows(1);
        platform::near_free(buf);
    } else if (!reload) {
        term::redraw_screen();
    }
    settings.cur_attr = keep_attr;
    term::set_output_pos(keep_pos);
    if (reload) reload_checked_doc();
}

} // namespace commands
