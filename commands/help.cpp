// The help box is 61 x 12 cells with 10 text rows of 59 columns. It is placed
// at the first help call and keeps the place the user moves it to. The cells
// under it are saved (console mode) or the shadow screen is frozen (ANSI
// mode) for as long as it is shown.
#include "commands/help.h"

#include <cstdio>

#include "core/settings.h"
#include "editor/status.h"
#include "platform/data_dir.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/shadow.h"
#include "ui/message.h"
#include "ui/rect.h"

namespace commands {

namespace k = term::keys;

HelpView help_view;

namespace {

constexpr uint16_t page_rows = 10;
constexpr uint16_t row_chars = 59;

// A help file read as DOS text: CR LF or LF end a line, 1Ah ends the file.
struct HelpFile {
    int handle = -1;
    uint8_t buf[128];
    int len = 0, at = 0;
    bool ended = false;
};

// The next byte without taking it; -1 at the end of the file.
int peek(HelpFile& f) {
    if (f.ended) return -1;
    if (f.at == f.len) {
        f.len = platform::dos_read(f.handle, f.buf, sizeof f.buf);
        f.at = 0;
        if (f.len <= 0) {
            f.len = 0;
            f.ended = true;
            return -1;
        }
    }
    if (f.buf[f.at] == 0x1A) {
        f.ended = true;
        return -1;
    }
    return f.buf[f.at];
}

void take(HelpFile& f) {
    ++f.at;
}

// Takes a line end (LF or CR LF) when one comes next.
bool take_line_end(HelpFile& f) {
    int c = peek(f);
    if (c == '\n') {
        take(f);
        return true;
    }
    if (c == '\r') {
        take(f);
        if (peek(f) == '\n') take(f);
        return true;
    }
    return false;
}

// One row of the box: up to 59 characters of the line, control characters
// as spaces. A line of exactly 59 characters takes its line end with it, so
// it does not leave an empty row behind. 0 at the end of the file.
uint16_t read_row(HelpFile& f, char* row) {
    uint16_t n = 0;
    if (peek(f) < 0) return 0;
    while (n < row_chars) {
        if (take_line_end(f)) break;
        int c = peek(f);
        if (c < 0) break;
        take(f);
        row[n++] = char(c < 0x20 ? ' ' : c);
    }
    if (n == row_chars) take_line_end(f);
    row[n] = '\0';
    return 1;
}

// Opens the help file, also in the installed help directory when help_path
// is empty; the handle, or -1.
int open_help(const char* name, uint16_t topic, uint16_t page) {
    int h = platform::dos_open(name, platform::dos_read_only);
    const char* data = platform::data_dir();
    if (h >= 0 || core::settings.help_path[0] != '\0' || data[0] == '\0') return h;
    char installed[300];
    std::snprintf(installed, sizeof installed, "C:%s/HELP%02u%02u.TXT", data, unsigned(topic % 100),
                  unsigned(page % 100));
    return platform::dos_open(installed, platform::dos_read_only);
}

// Moves the box with the arrow keys (the key that started the move is not
// applied), carrying its frame and text along. under holds the cells below.
void move_box(uint16_t under) {
    uint16_t box = platform::near_alloc(ui::rect_size(help_view.box));
    if (box == 0) return;
    ui::rect_save(0, help_view.box, box);
    ui::rect_move(help_view.box, under);
    ui::rect_save(1, help_view.box, box);
    platform::near_free(box);
}

} // namespace

void help_file_name(char* out, uint16_t topic, uint16_t page) {
    unsigned t = topic % 100, p = page % 100;
    if (core::settings.help_path[0] == '\0')
        std::snprintf(out, 40, "HELP%02u%02u.TXT", t, p);
    else
        std::snprintf(out, 40, "%s\\HELP%02u%02u.TXT", core::settings.help_path, t, p);
}

void help(uint16_t topic, uint16_t page) {
    ui::prompt("Would you like some \"Help\"? ");
    uint16_t answer = term::wait_key();
    if (answer != 'Y' && answer != 'y') return;
    term::move_cursor(0, 25);

    char name[40];
    help_file_name(name, topic, page);
    HelpFile file;
    file.handle = open_help(name, topic, page);
    if (file.handle < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Cannot find file: \"%s\"!", name);
        ui::prompt(text);
        return;
    }

    if (!help_view.placed) {
        help_view.box = {10, uint16_t(core::settings.top_row + 2), 70,
                         uint16_t(core::settings.top_row + 13)};
        help_view.placed = 1;
    }
    uint8_t keep = core::settings.cur_attr;
    // A box over a screen that cannot be read back (ANSI mode) is repainted
    // from the shadow, which keeps the text under it while frozen.
    bool console = term::screen_readable();
    uint16_t under = 0;
    if (console) {
        under = platform::near_alloc(ui::rect_size(help_view.box));
        if (under == 0) {
            platform::dos_close(file.handle);
            ui::prompt("No memory for saving window!");
            return;
        }
        ui::rect_save(0, help_view.box, under);
    } else {
        term::shadow_state.frozen = 1;
    }
    core::settings.cur_attr = term::attr_of(6);
    ui::rect_frame(help_view.box, 1);

    bool first = true;
    for (bool done = false; !done;) {
        if (!first) ui::rect_clear(help_view.box);
        first = false;
        char row[row_chars + 1];
        uint16_t rows = 0;
        while (rows < page_rows && read_row(file, row)) {
            ui::rect_text(1, uint16_t(1 + rows), help_view.box, row);
            ++rows;
        }
        if (rows == 0) break;
        for (;;) {
            uint16_t key = term::wait_key();
            if (key == k::esc) {
                done = true;
                break;
            }
            if (key == k::up || key == k::down || key == k::left || key == k::right) {
                if (console && !core::settings.preserve_screen) move_box(under);
                continue;
            }
            // The mouse does not turn the page: a click or the wheel is no key here.
            if (key == k::mouse_click || key == k::mouse_wheel_up || key == k::mouse_wheel_down)
                continue;
            if (rows < page_rows || peek(file) < 0) done = true;
            break;
        }
    }

    platform::dos_close(file.handle);
    if (console) {
        ui::rect_save(1, help_view.box, under);
        platform::near_free(under);
    } else {
        term::shadow_state.frozen = 0;
        term::key_state.pending_key = 0;
        while (term::get_key() != 0) {
        }
        term::redraw_screen();
        if (core::settings.in_doc) editor::draw_status();
    }
    core::settings.cur_attr = keep;
}

} // namespace commands
