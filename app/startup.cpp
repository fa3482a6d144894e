#include "app/startup.h"

#include "app/hooks.h"
#include "app/menu.h"
#include "app/options.h"
#include "app/settings.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/param_file.h"
#include "platform/dos_env.h"
#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "platform/host_io.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/std_io.h"
#include "term/tty.h"
#include "term/video.h"
#include "text/store.h"
#include "ui/clock.h"
#include "ui/message.h"
#include "ui/rect.h"
#include "ui/store_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

using core::set_field;
using core::settings;
using core::Settings;

namespace {

// The rows kept with -g and their buffer (a near-heap address, 0 none);
// written by app/startup.cpp only, at start and at exit.
struct SavedScreen {
    ui::rect rect;
    uint16_t rows = 0;
};
SavedScreen saved_screen;

// Under ANSI.SYS each sequence assigns a key its own code again, 0;59 to 0;68 (F1 to F10), which
// cancels earlier redefinitions.
constexpr const char* key_resets[] = {
    "\033[0;59;0;59p\033[0;60;0;60p\033[0;61;0;61p\033[0;62;0;62p",
    "\033[0;63;0;63p\033[0;64;0;64p\033[0;65;0;65p\033[0;66;0;66p",
    "\033[0;67;0;67p\033[0;68;0;68p",
};

// The row named by the -w text, kept on the screen.
uint16_t top_text_row() {
    // Text without a leading number counts as 0; "40" becomes 24 and "-3" becomes 0.
    int row = std::atoi(settings.top_text);
    if (row < 0) row = 0;
    if (row > 24) row = 24;
    return uint16_t(row);
}

// Column 0 of the -w row, where the key strings go out. In console mode the
// terminal's own cursor is brought there too, since they bypass screen memory.
void cursor_to_top_text() {
    term::move_cursor_now(0, top_text_row());
}

} // namespace

void initial_settings() {
    settings = Settings{};
    if (const char* comspec = platform::dos_getenv("COMSPEC"))
        set_field(settings.shell_path, sizeof settings.shell_path, comspec);
    settings.drive = uint8_t('A' + platform::dos_get_drive());
    set_field(settings.top_text, sizeof settings.top_text, "0");
    set_window_top(0);
}

// The word tables hold the first 15 words; options are read from them all.
void keep_words(int argc, char** argv) {
    constexpr int table = sizeof settings.arg_list / sizeof settings.arg_list[0];
    settings.arg_count = uint16_t(argc < table ? argc : table);
    for (int i = 0; i < settings.arg_count; ++i)
        settings.arg_list[i] = argv[i];
    // Starts at word 0, so the program name normally takes the first entry; n advances only for
    // words that are kept.
    int n = 0;
    for (int i = 0; i < argc && n < table; ++i)
        if (argv[i][0] != '-') settings.file_args[n++] = argv[i];
}

namespace {

void select_drive() {
    uint8_t d = settings.drive;
    if (d >= 'a' && d <= 'z') d = uint8_t(d - 'a' + 'A');
    platform::dos_set_drive(d - 'A');
}

void preserve_rows() {
    if (!settings.preserve_screen || !term::screen_readable()) return;
    saved_screen.rect = ui::rect{0, settings.top_row, 79, settings.bottom_row};
    saved_screen.rows = platform::near_alloc(ui::rect_size(saved_screen.rect));
    if (!saved_screen.rows) {
        ui::prompt("No memory for Preserving Display!");
        settings.preserve_screen = 0;
        return;
    }
    ui::rect_save(0, saved_screen.rect, saved_screen.rows);
    term::clear_screen();
}

// Copies the key file to standard output, line ends as CR LF; a file that
// does not open is passed over.
void replay_keys() {
    if (!settings.keys_file[0]) return;
    int h = platform::dos_open(settings.keys_file, platform::dos_read_only);
    if (h < 0) return;
    cursor_to_top_text();
    char buf[512];
    // A CR is held until the next byte is known: before LF it is dropped, otherwise it is sent, so
    // "a CR b" passes unchanged. The flag outlives each read, which keeps a pair split between two
    // 512-byte blocks together.
    bool cr = false;
    for (int n; (n = platform::dos_read(h, buf, sizeof buf)) > 0;) {
        for (int i = 0; i < n; ++i) {
            char c = buf[i];
            if (cr && c != '\n') term::ansi_putc('\r');
            cr = c == '\r';
            if (!cr) term::ansi_putc(static_cast<unsigned char>(c));
        }
    }
    if (cr) term::ansi_putc('\r');
    platform::dos_close(h);
}

// What start-up has to tell: the new text of a save that ended with its
// process (the only copy of it), else the parameter file used in place of
// a missing QE.PAR.
void start_note() {
    const char* param = docs::param_note();
    char kept[core::path_size];
    if (!platform::ended_save_text(kept, sizeof kept)) {
        if (param) ui::prompt(param);
        return;
    }
    char line[core::path_size + 40];
    std::snprintf(line, sizeof line, "Text of an ended save: %s", kept);
    if (std::strlen(line) > ui::msg_room())
        std::snprintf(line, sizeof line, "Text of an ended save kept: see .QE-*.NEW");
    term::beep();
    ui::prompt(line);
}

int exit_sequence() {
    replay_keys();
    term::move_cursor(0, 24);
    if (settings.shadow_made) {
        term::free_shadow();
        settings.shadow_made = 0;
    }
    if (settings.preserve_screen && term::screen_readable() && saved_screen.rows) {
        ui::rect_save(1, saved_screen.rect, saved_screen.rows);
        platform::near_free(saved_screen.rows);
        saved_screen.rows = 0;
    }
    term::present();
    term::ansi_flush();
    term::tty_restore();
    return 0;
}

} // namespace

int on_terminal() {
    if (platform::std_in_is_terminal() && platform::std_out_is_terminal()) return 1;
    platform::std_err("qe: standard input and output must be a terminal\n");
    return 0;
}

int qe_main(int argc, char** argv) {
    term::tty_detect();
    initial_settings();
    if (char bad = read_options(argc, argv)) usage(bad);
    keep_words(argc, argv);

    ui::clock_reset();
    ui::make_store();
    text::null_buf();
    // Under a terminal driver (ANSI mode) the program is its guest: it
    // neither answers DOS's critical errors nor selects the drive.
    const bool owns_pc = settings.ansi_mode == 0;
    if (settings.crit_handler && owns_pc) platform::install_crit();
    if (!term::start_output()) {
        term::std_out("Cannot allocate screen buffer!\n");
        return 1;
    }
    if (owns_pc) select_drive();
    term::tty_start();
    install_hooks();

    preserve_rows();
    docs::set_glyphs();
    term::move_cursor(0, 25);
    if (settings.keys_file[0]) {
        cursor_to_top_text();
        for (const char* s : key_resets)
            term::ansi_puts(s);
    }
    term::clear_screen();
    draw_frame();
    show_banner();
    start_note();
    if (settings.first_command) {
        docs::resolve_name(settings.doc_name, sizeof settings.doc_name);
        set_field(settings.print_name, sizeof settings.print_name, settings.doc_name);
    }
    menu_loop(menu_ops);
    return exit_sequence();
}

} // namespace app
