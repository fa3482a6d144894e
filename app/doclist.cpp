// LIST and CHANGE draw inside the menu frame (rows relative to top_row). The
// list search runs through the DOS control-block functions with a 512-byte
// transfer buffer from the near heap, freed on every way out of LIST.
#include "app/doclist.h"

#include <cstring>

#include "app/menu.h"
#include "core/settings.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "ui/message.h"
#include "ui/panel.h"

namespace app {

namespace k = term::keys;

using core::set_field;
using core::settings;

char list_pattern[30] = "";

namespace {

// Extensions shown bright, compared over the three stored bytes.
constexpr const char* bright_exts[] = {"DOC", "TXT", "LST", "PRN", "LET",
                                       "KXT", "PRT", "C  ", "BAT"};

void use_class(uint16_t cls) {
    settings.cur_attr = term::attr_of(cls);
}

// The current directory of the current drive as "\DIR\SUB", cut to size - 1.
void current_dir(char* out, int size) {
    out[0] = '\\';
    if (platform::dos_getcwd(0, out + 1, size - 1) < 0) out[1] = '\0';
}

bool bright_ext(const uint8_t* ext) {
    for (const char* e : bright_exts)
        if (std::memcmp(ext, e, 3) == 0) return true;
    return false;
}

// One entry, "NAMEPART.EXT" as stored in the match: 12 columns.
void show_entry(const uint8_t* match) {
    char entry[13];
    std::memcpy(entry, match + platform::fcb_name, 8);
    entry[8] = '.';
    std::memcpy(entry + 9, match + platform::fcb_ext, 3);
    entry[12] = '\0';
    use_class(bright_ext(match + platform::fcb_ext) ? 8 : 0);
    term::put_str(entry);
}

// The "(MORE Names to come!)" notice at (35, W+3), or blanks over it.
void show_more(bool more) {
    term::goto_cell(35, settings.top_row + 3);
    if (!more) {
        use_class(0);
        term::put_repeat(' ', 21);
        return;
    }
    term::put_plain("(");
    use_class(3);
    term::put_str("MORE");
    term::put_plain(" Names to come!)");
}

enum class Listing { none, more, complete };

// Finds the first match of list_pattern on the default drive and shows the
// notice when there is none.
Listing search(uint8_t* fcb) {
    platform::dos_parse_fcb(list_pattern, fcb);
    platform::dos_set_drive(settings.drive - 'A');
    if (platform::dos_find_first(fcb) == 0) return Listing::more;
    ui::clear_panel();
    term::goto_cell(25, settings.top_row + 7);
    use_class(7);
    term::put_str("NO Files on DISK: ");
    char d[3] = {char(settings.drive), ':', '\0'};
    term::put_str(d);
    return Listing::none;
}

// Up to 36 names from the match waiting in dta; the match after the last one
// shown waits there for the next page.
Listing show_page(uint8_t* fcb, const uint8_t* dta) {
    ui::clear_panel();
    for (uint16_t row = 0; row < 6; ++row) {
        term::goto_cell(1, uint16_t(settings.top_row + 5 + row));
        for (uint16_t n = 0; n < 6; ++n) {
            if (n > 0) term::put_plain(" ");
            show_entry(dta);
            if (platform::dos_find_next(fcb) != 0) return Listing::complete;
        }
    }
    return Listing::more;
}

void leave_list() {
    ui::clear_prompt_panel();
    ui::clear_panel();
    show_banner();
    settings.menu_sel = 2;
}

} // namespace

void list_header() {
    uint8_t keep = settings.cur_attr;
    uint16_t w = settings.top_row;
    term::goto_cell(1, w + 1);
    term::put_plain("Directory:");
    char dir[62];
    current_dir(dir, sizeof dir);
    dir[61] = '\0';
    term::goto_cell(12, w + 1);
    use_class(6);
    term::put_str(dir);
    term::goto_cell(23, w + 3);
    term::put_plain("Disk: ");
    char d[3] = {char(settings.drive), ':', '\0'};
    use_class(6);
    term::put_str(d);
    settings.cur_attr = keep;
}

void list_docs() {
    uint8_t keep = settings.cur_attr;
    ui::clear_panel();
    list_header();
    term::goto_cell(22, settings.top_row + 7);
    term::put_plain("List Documents: ");
    if (ui::edit_field(list_pattern, 29, k::enter, 0x20, 0x7A, 1) == 0) {
        leave_list();
        settings.cur_attr = keep;
        return;
    }
    if (list_pattern[0] == '\0') set_field(list_pattern, sizeof list_pattern, "????????.???");

    uint16_t buf = platform::near_alloc(512);
    if (buf == 0) {
        term::beep();
        ui::prompt("No memory available -- Function not performed!");
        leave_list();
        settings.cur_attr = keep;
        return;
    }
    uint8_t* dta = platform::seg_ptr(buf);
    std::memset(dta, 0, 512);
    uint8_t* start_dta = platform::dos_get_dta();
    platform::dos_set_dta(dta);
    uint8_t fcb[platform::fcb_size] = {};

    Listing state = search(fcb);
    if (state != Listing::none) state = show_page(fcb, dta);
    for (bool leaving = false; !leaving;) {
        show_more(state == Listing::more);
        term::goto_cell(22, settings.top_row + 11);
        use_class(6);
        term::put_str("Enter Disk, RETURN or ESC: ");
        for (;;) {
            uint16_t key = term::wait_key();
            if (key == k::enter) {
                if (state == Listing::complete)
                    leaving = true;
                else if (state == Listing::more)
                    state = show_page(fcb, dta);
                break;
            }
            if (key == k::esc) {
                leaving = true;
                break;
            }
            if ((key >= 'A' && key <= 'H') || (key >= 'a' && key <= 'h')) {
                settings.drive = uint8_t(key & ~0x20);
                platform::dos_set_drive(settings.drive - 'A');
                state = search(fcb);
                if (state != Listing::none) state = show_page(fcb, dta);
                break;
            }
            term::beep();
        }
    }
    platform::dos_set_dta(start_dta);
    platform::near_free(buf);
    leave_list();
    settings.cur_attr = keep;
}

uint16_t change_dir() {
    uint8_t keep = settings.cur_attr;
    char path[core::path_size];
    current_dir(path, sizeof path);
    for (;;) {
        term::goto_cell(20, settings.top_row + 6);
        term::put_plain("Change Current Directory (Esc to Exit):");
        term::goto_cell(10, settings.top_row + 8);
        if (ui::edit_text(path, sizeof path, 60, k::enter, 0x20, 0x7A, 1) == 0 || path[0] == '\0')
            break;
        if (platform::dos_chdir(path) < 0) {
            ui::prompt("INVALID directory specification!");
            term::beep();
            continue;
        }
        if (path[1] == ':') {
            uint8_t letter = uint8_t(path[0] & ~0x20);
            if (letter < 'A' || letter > 'G') {
                ui::prompt("INVALID drive specification!");
                term::beep();
                continue;
            }
            settings.drive = letter;
            platform::dos_set_drive(letter - 'A');
        }
        break;
    }
    settings.cur_attr = keep;
    return 1;
}

} // namespace app
