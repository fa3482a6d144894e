/*
 * Turns the command line into values in the shared settings record. read_options walks the words
 * in order and hands those that start with "-" to read_word, which runs through their letters, so
 * a later option can override an earlier one. The first plain word and the fit of the window are
 * settled after the walk, once the options are all known. A bad letter is passed back as the
 * return value, in the form that usage puts into its message. long_option changes no settings and
 * only prints.
 */
#include "app/options.h"

#include "app/settings.h"
#include "core/settings.h"
#include "term/std_io.h"

#include <cstdio>
#include <cstring>

namespace app {

using core::set_field;
using core::settings;

namespace {

// The menu frame takes rows top_row to top_row + 14; -j never takes the
// bottom row above row 14.
constexpr int frame_rows = 15;

struct Preset {
    char letter;
    uint8_t colors[7];
};

constexpr Preset presets[] = {
    {'R', {0x47, 0xC7, 0x74, 0xF4, 0x4F, 0xCF, 0x7C}},
    {'Y', {0x16, 0x96, 0x61, 0xE1, 0x1E, 0x9E, 0x69}},
    {'G', {0x02, 0x82, 0x20, 0xA0, 0x0A, 0x8A, 0x28}},
    {'I', {0x70, 0xF0, 0x07, 0x87, 0x78, 0x87, 0x18}},
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// The decimal number at the start of s (an optional sign, then digits), 0
// when there is none; large values stop growing at 30000.
int leading_number(const char* s) {
    int sign = 1;
    if (*s == '-' || *s == '+') sign = *s++ == '-' ? -1 : 1;
    int n = 0;
    // The limit is tested before the multiplication, so n cannot pass 299999: 99999 is kept whole
    // and a sixth digit after it is skipped.
    for (; is_digit(*s); ++s)
        if (n < 30000) n = n * 10 + (*s - '0');
    return sign * n;
}

// Moves four fields up by the same n, so the distances between them stay. With bottom_row 24 the
// most is 10, and n = 12 leaves row 14; a bottom_row already below 14 gives a negative limit and
// nothing is taken.
void shorten_bottom(int n) {
    int most = settings.bottom_row - (frame_rows - 1);
    if (n > most) n = most < 0 ? 0 : most;
    settings.bottom_row = uint8_t(settings.bottom_row - n);
    settings.text_bottom = uint8_t(settings.text_bottom - n);
    settings.win_bottom = uint8_t(settings.win_bottom - n);
    settings.win_penult = uint8_t(settings.win_penult - n);
}

// Reads the letters of one option word after its "-"; returns 0 or the
// offending character.
char read_word(const char* p) {
    while (*p) {
        char c = *p++;
        // Cases that use the rest of the word as their value return; the others leave p at the
        // next letter, so "-mw0" sets plain_chars and then reads 0 for -w.
        const char* rest = p;
        switch (upper(c)) {
        case 'A':
            if (*rest == ':') {
                set_field(settings.keys_file, sizeof settings.keys_file, rest + 1);
                return 0;
            }
            // A second -a undoes the mode, but the window top stays 0. A -w read later sets the
            // top again; one read earlier is lost.
            settings.ansi_mode = !settings.ansi_mode;
            set_field(settings.top_text, sizeof settings.top_text, "0");
            set_window_top(0);
            break;
        case 'B': settings.from_brennock = 1; break;
        case 'C': set_field(settings.shell_path, sizeof settings.shell_path, rest); return 0;
        case 'D':
            if (upper(*rest) >= 'A' && upper(*rest) <= 'F') settings.drive = uint8_t(*rest);
            return 0;
        case 'E':
            set_field(settings.doc_name, sizeof settings.doc_name, rest);
            settings.first_command = 'E';
            return 0;
        case 'F':
            // Two digits are background and foreground: "-f17m" calls set_colors(1, 7), and p
            // skips both so that m is read next. A single digit or an unknown letter is skipped
            // with the colors unchanged. With nothing after the f, p must stay on the terminating
            // zero.
            if (is_digit(rest[0])) {
                if (is_digit(rest[1])) {
                    set_colors(uint8_t(rest[0] - '0'), uint8_t(rest[1] - '0'));
                    p += 2;
                } else {
                    p += 1;
                }
            } else if (rest[0]) {
                for (const Preset& pr : presets)
                    if (pr.letter == upper(rest[0]))
                        std::memcpy(settings.colors, pr.colors, sizeof settings.colors);
                p += 1;
            }
            break;
        case 'G': settings.preserve_screen = 1; break;
        case 'H': set_field(settings.help_path, sizeof settings.help_path, rest, 25); return 0;
        case 'I': settings.crit_handler = 0; break;
        case 'J': {
            // A sign is not accepted, so the count cannot turn negative. The added 1 makes plain
            // -j ask for one row and -j3 for four; without a number the reading goes on, so "-jm"
            // also sets plain_chars.
            int n = leading_number(is_digit(*rest) ? rest : "");
            shorten_bottom(n + 1);
            if (n != 0) return 0;
            break;
        }
        case 'K': settings.reverse_menu = 0; break;
        case 'L': settings.bottom_up = !settings.bottom_up; break;
        case 'M': settings.plain_chars = 1; break;
        case 'N': settings.network = 1; break;
        case 'O': settings.audio_off = 1; break;
        case 'P':
            // -e and -p share doc_name and first_command, so the later one decides which command
            // menu_loop runs first.
            set_field(settings.doc_name, sizeof settings.doc_name, rest);
            set_field(settings.print_name, sizeof settings.print_name, rest);
            settings.first_command = 'P';
            return 0;
        case 'Q': settings.clone = 1; break;
        case 'R': set_field(settings.repl_default, sizeof settings.repl_default, rest); return 0;
        case 'S': set_field(settings.find_default, sizeof settings.find_default, rest); return 0;
        case 'T': set_field(settings.cut_name, sizeof settings.cut_name, rest); return 0;
        case 'U': set_field(settings.param_name, sizeof settings.param_name, rest); return 0;
        case 'V': settings.insert_mode = 0; break;
        case 'W': {
            int n = leading_number(rest);
            set_window_top(int16_t(n));
            set_field(settings.top_text, sizeof settings.top_text, rest);
            return 0;
        }
        case 'X': set_field(settings.dict_path, sizeof settings.dict_path, rest); return 0;
        case 'Y': settings.bios_scroll = 1; break;
        case 'Z': set_field(settings.exe_path, sizeof settings.exe_path, rest); return 0;
        default: return c;
        }
    }
    return 0;
}

} // namespace

// For b = 1 and f = 6, bb is 9 and fb is 14, which gives 16h 96h 61h E1h 1Eh 9Eh 69h.
void set_colors(uint8_t b, uint8_t f) {
    uint8_t bb = uint8_t(b | 8), fb = uint8_t(f | 8);
    settings.colors[0] = uint8_t(b * 16 + f);
    settings.colors[1] = uint8_t(bb * 16 + f);
    settings.colors[2] = uint8_t(f * 16 + b);
    settings.colors[3] = uint8_t(fb * 16 + b);
    settings.colors[4] = uint8_t(b * 16 + fb);
    settings.colors[5] = uint8_t(bb * 16 + fb);
    settings.colors[6] = uint8_t(f * 16 + bb);
}

// A bad letter ends the reading at once: options before it stay set, but a plain word already
// found is not applied.
char read_options(int argc, char** argv) {
    const char* first_word = nullptr;
    bool words_only = false;
    for (int i = 1; i < argc; ++i) {
        if (!words_only && std::strcmp(argv[i], "--") == 0) {
            words_only = true;
            continue;
        }
        if (words_only || argv[i][0] != '-') {
            if (!first_word) first_word = argv[i];
            continue;
        }
        if (char bad = read_word(argv[i] + 1)) return bad;
    }
    // "qe NAME" edits NAME, unless -e or -p named a document already.
    if (first_word && !settings.first_command) {
        set_field(settings.doc_name, sizeof settings.doc_name, first_word);
        settings.first_command = 'E';
    }
    // A window top that leaves no room for the frame above the bottom row
    // that -j left moves up until the frame fits.
    int fit = settings.bottom_row - (frame_rows - 1);
    // Tested after the loop because -w and -j may come in either order. With bottom_row 24, "-w10
    // -j" leaves row 23, so fit is 9 and a top of 10 is too low; top_text is rewritten to agree.
    if (settings.top_row > fit) {
        set_window_top(int16_t(fit));
        std::snprintf(settings.top_text, sizeof settings.top_text, "%d", fit);
    }
    return 0;
}

namespace {

// The usage text in two screens; the illegal-option message waits for a key
// between them, --help does not.
constexpr const char* usage_head =
    "Usage: qe -a -c\\COMMAND.COM -dC -eFILE -h\\qe\\help -m -pFILE -rSTRING\n"
    "       -fy  -sSTRING -tFILE -uFILE -wNUMBER -z\\qe\\qe.exe\n"
    "-a         TOGGLE ANSI  terminal mode (Default = CONSOLE)\n"
    "-c<PATH>   SET    path & filename of \"COMMAND.COM\" (Default = root "
    "directory)\n"
    "-d<DISK>   SET    default disk drive (single letter)\n"
    "-e<FILE>   EDIT   specified text file\n"
    "-f<COLOR>  SET    colors R)ed,G)rn,Y)el,I)nv or BG/FG (0 thru 7)\n"
    "-g         SAVE   display and restore it upon exit (Not in ANSI Mode)\n"
    "-h<PATH>   SET    path to help files (ex. -hqe)\n"
    "-i         RESET  critical error handler\n"
    "-j         SET    terminal size to 24 lines (vs. 25)\n"
    "-k         USE    bold for menu selections\n"
    "-l         SET    display to start from bottom to top\n"
    "-m         MENU   displays menu with standard characters\n"
    "-n         SET    network support on\n"
    "-o         SET    audio off (No audio complaining)\n"
    "-p<FILE>   PRINT  specified text file\n"
    "-r<STRING> SET    replacement string default\n"
    "-s<STRING> SET    search string default\n";
constexpr const char* usage_tail =
    "-t<FILE>   SET    cut/paste document name default\n"
    "-u<FILE>   USE    printer parameter file\n"
    "-v         SET    type-over edit mode\n"
    "-w<NUMBER> SET    top window line number (0 thru 10)\n"
    "-x<PATH>   SET    path & filename of special dictionary\n"
    "-y         USE    BIOS for screen functions\n"
    "-z<PATH>   SET    path & filename of \"QE.EXE\" (Default = current "
    "directory)\n"
    "Example: qe -amw0 -tTEMP.DOC -eMEMO.DOC\n";

} // namespace

void usage(char c) {
    char head[40];
    std::snprintf(head, sizeof head, "\nQE: Illegal option \"%c\"\n", c);
    term::std_out(head);
    term::std_out(usage_head);
    term::std_out("\t\tPress <Enter> to continue...");
    term::std_in_char();
    term::std_out(usage_tail);
    term::dos_exit(1);
}

// Compares whole words and stops at "--", so a document named --help can still be given after it.
// It has to come before read_options, where read_word would return the second "-" of "--help" as
// an illegal option.
int long_option(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            term::std_out(usage_head);
            term::std_out(usage_tail);
            term::std_out("qe NAME edits NAME, as -eNAME does; \"--\" ends the options.\n");
            return 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            term::std_out("qe (Quorvel Word Processor) 3.1\n");
            return 1;
        }
    }
    return 0;
}

} // namespace app
