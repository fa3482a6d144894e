#include "commands/mouse.h"

#include "core/settings.h"
#include "editor/layout.h"
#include "editor/motion.h"
#include "editor/status.h"
#include "editor/window.h"
#include "term/keyboard.h"

namespace commands {

using core::settings;

void mouse_click() {
    const uint16_t row = term::key_state.mouse_row, col = term::key_state.mouse_col;
    // Rows above the window's first document line show nothing to click.
    const uint16_t first_text = uint16_t(settings.win_top + editor::win.blank_rows);
    if (row < first_text || row > settings.win_bottom || col > settings.right_col) return;
    // Up as often as the clicked row is above the editing row, aiming at the
    // clicked column; on the editing row itself, the column alone.
    editor::typing.want_col = col;
    for (uint16_t n = uint16_t(settings.win_bottom - row); n > 0; --n)
        editor::line_up();
    editor::show_column(editor::status.text_col);
    if (int(editor::cell_count) - 1 < int(col)) {
        editor::line_end();
    } else {
        editor::layout_line(editor::lay_column, settings.win_bottom, col);
        editor::show_column(col);
    }
}

void mouse_wheel(bool up) {
    if (up)
        editor::line_up();
    else
        editor::line_down();
}

} // namespace commands
