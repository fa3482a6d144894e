// The parameter file is exactly the 227 bytes of params, in record order.
// The dialogue edits one field at a time through param_text and writes each
// field back into params as soon as the user leaves it.
#include "docs/param_file.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/params.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "platform/data_dir.h"
#include "platform/dos_files.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/std_io.h"
#include "ui/message.h"
#include "ui/questions.h"

namespace docs {

using core::params;
using core::Params;

// Room for the longest formatted list: twenty three-digit values and their
// nineteen commas.
char param_text[81];

namespace {

// atoi-style: leading blanks, an optional sign, digits; anything else ends
// the number, no digits gives 0. Only the low byte matters to the caller.
uint8_t text_number(const char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    uint32_t n = 0;
    while (*s >= '0' && *s <= '9')
        n = (n * 10 + uint32_t(*s++ - '0')) & 0xFFFF;
    return uint8_t(negative ? 0u - n : n);
}

} // namespace

uint16_t param_field(uint16_t width, uint16_t col, uint16_t row, uint8_t* low_byte,
                     const char* label) {
    term::goto_cell(col, row);
    core::settings.cur_attr = term::attr_of(8);
    term::put_str(label);
    if (ui::edit_field(param_text, width == 0 ? 3 : width, term::keys::enter, 0x20, 0x7F, 1) == 0)
        return 0;
    if (width == 0 && low_byte) *low_byte = text_number(param_text);
    return 1;
}

void format_codes(const uint8_t* list, uint16_t count) {
    char* out = param_text;
    for (uint16_t i = 0; i < count && list[i] != 0xFF; ++i) {
        if (i > 0) *out++ = ',';
        unsigned v = list[i];
        if (v >= 100) *out++ = char('0' + v / 100);
        if (v >= 10) *out++ = char('0' + v / 10 % 10);
        *out++ = char('0' + v % 10);
    }
    *out = '\0';
}

void parse_codes(uint8_t* list, uint16_t count) {
    const char* p = param_text;
    uint16_t n = 0;
    while (n < count) {
        uint32_t value = 0;
        int digits = 0;
        while (digits < 5 && *p >= '0' && *p <= '9') {
            value = value * 10 + uint32_t(*p++ - '0');
            ++digits;
        }
        list[n++] = uint8_t(value);
        if (*p == '\0') break;
        // A sixth digit in a row starts the next value; anything else is the
        // separator, consumed here.
        if (*p < '0' || *p > '9') {
            ++p;
            if (*p == '\0') break;
        }
    }
    list[n] = 0xFF;
}

namespace {

// The bytes of params as they stand in the file.
uint8_t* param_bytes() {
    return reinterpret_cast<uint8_t*>(&params);
}

// Reads up to 227 bytes of the file into params; a shorter file fills only
// the first bytes. 0 when the file cannot be opened or read.
uint16_t read_params(const char* name) {
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    uint16_t got = 0;
    int n = 1;
    while (got < param_size && n > 0) {
        n = platform::dos_read(h, param_bytes() + got, uint16_t(param_size - got));
        if (n > 0) got = uint16_t(got + n);
    }
    platform::dos_close(h);
    return n < 0 ? 0 : 1;
}

// The name prompt "ENTER Name of Parameter Document: " on the input row.
// 1 when a name was entered (name holds it), 0 on Escape.
uint16_t ask_param_name(char* name) {
    term::goto_cell(1, core::settings.input_row);
    term::put_plain("ENTER Name of Parameter Document: ");
    uint16_t done = ui::edit_text(name, name_size, 29, term::keys::enter, 0x20, 0x7A, 1);
    uint8_t keep = core::settings.cur_attr;
    core::settings.cur_attr = term::attr_of(0);
    term::goto_cell(1, core::settings.input_row);
    term::put_repeat(' ', core::settings.input_width);
    core::settings.cur_attr = keep;
    if (done) resolve_name(name, name_size);
    return done;
}

struct ParamField {
    const char* label;
    uint8_t col, row, width; // width 0: a number
    uint16_t offset;         // of the field in params
};

#define PARAM_AT(member) uint16_t(offsetof(Params, member))
constexpr ParamField param_fields[19] = {
    {"LEFT MARGIN: ", 0, 6, 0, PARAM_AT(left_margin)},
    {"PARAGRAPH BEGINNING: ", 20, 6, 0, PARAM_AT(para_begin)},
    {"RIGHT MARGIN: ", 50, 6, 0, PARAM_AT(right_margin)},
    {"TAB(s): ", 0, 7, 60, PARAM_AT(tabs)},
    {"FORM SIZE: ", 0, 8, 0, PARAM_AT(form_size)},
    {"PAGE SIZE: ", 20, 8, 0, PARAM_AT(page_size)},
    {"LINE SPACING: ", 40, 8, 0, PARAM_AT(line_spacing)},
    {"USER1 NAME: ", 0, 10, 4, PARAM_AT(user[0].name)},
    {"USER1   SET STRING: ", 20, 10, 30, PARAM_AT(user[0].set_codes)},
    {"USER1 RESET STRING: ", 20, 11, 30, PARAM_AT(user[0].reset_codes)},
    {"USER2 NAME: ", 0, 13, 4, PARAM_AT(user[1].name)},
    {"USER2   SET STRING: ", 20, 13, 30, PARAM_AT(user[1].set_codes)},
    {"USER2 RESET STRING: ", 20, 14, 30, PARAM_AT(user[1].reset_codes)},
    {"USER3 NAME: ", 0, 16, 4, PARAM_AT(user[2].name)},
    {"USER3   SET STRING: ", 20, 16, 30, PARAM_AT(user[2].set_codes)},
    {"USER3 RESET STRING: ", 20, 17, 30, PARAM_AT(user[2].reset_codes)},
    {"USER4 NAME: ", 0, 19, 4, PARAM_AT(user[3].name)},
    {"USER4   SET STRING: ", 20, 19, 30, PARAM_AT(user[3].set_codes)},
    {"USER4 RESET STRING: ", 20, 20, 30, PARAM_AT(user[3].reset_codes)},
};
#undef PARAM_AT

// Cuts param_text after the last whole value that fits in width columns.
// Returns 1 when something was cut.
uint16_t fit_list(uint16_t width) {
    size_t len = std::strlen(param_text);
    if (len <= width) return 0;
    size_t cut = width;
    while (cut > 0 && param_text[cut] != ',')
        --cut;
    param_text[cut] = '\0';
    return 1;
}

// One field of the dialogue, written back into params when it is left.
// A list longer than its field shows the values that fit; left unchanged,
// the list keeps every value it had.
uint16_t edit_param(const ParamField& f) {
    uint8_t* at = param_bytes() + f.offset;
    if (f.width == 0) {
        // The low byte as a number 0 to 255 (a list reader would stop at FFh).
        unsigned v = at[0];
        std::snprintf(param_text, sizeof param_text, "%u", v);
        return param_field(0, f.col, f.row, at, f.label);
    }
    if (f.width == 4) {
        std::memcpy(param_text, at, 4);
        param_text[4] = '\0';
        if (param_field(4, f.col, f.row, nullptr, f.label) == 0) return 0;
        std::memset(at, 0, 5);
        std::memcpy(at, param_text, strnlen(param_text, 4));
        return 1;
    }
    format_codes(at, 20);
    char shown[sizeof param_text];
    uint16_t cut = fit_list(f.width);
    std::memcpy(shown, param_text, sizeof shown);
    if (param_field(f.width, f.col, f.row, nullptr, f.label) == 0) return 0;
    if (cut && std::strcmp(shown, param_text) == 0) return 1;
    parse_codes(at, 20);
    return 1;
}

constexpr const char* param_questions[3] = {
    "USE BLACK & WHITE (ON COLOR ADAPTER)? (Y/N): ",
    "USE SPECIAL DISPLAY CHARACTERS? (Y/N): ",
    "USE EXTENDED DISPLAY MODE? (Y/N): ",
};

void put_heading(uint16_t col, uint16_t row, const char* text) {
    term::goto_cell(col, row);
    core::settings.cur_attr = term::attr_of(8);
    term::put_str(text);
}

} // namespace

uint16_t param_screen() {
    if (core::settings.top_row != 0) {
        ui::prompt("Full window needed for parameter editing");
        term::wait_key();
        return 1;
    }
    uint8_t keep = core::settings.cur_attr;
    term::clear_screen();
    put_heading(18, 3, "*** DEFINE DOCUMENT PARAMETERS ***");
    for (const ParamField& f : param_fields) {
        if (edit_param(f) == 0) {
            core::settings.cur_attr = keep;
            return 0;
        }
    }
    for (int i = 0; i < 3; ++i) {
        put_heading(0, uint16_t(21 + i), param_questions[i]);
        uint16_t answer = ui::ask_yes_no();
        // The three answer words follow each other at the end of the record.
        std::memcpy(param_bytes() + offsetof(Params, black_white) + 2 * i, &answer, 2);
    }
    core::settings.cur_attr = keep;
    if (ask_param_name(core::settings.param_name) == 0) return 0;
    put_heading(18, 24, "*** SAVING DOCUMENT PARAMETERS ***");
    core::settings.cur_attr = keep;
    if (save_params() == 0) {
        // The message stays until a key is pressed: the menu's next message
        // would otherwise replace it before it could be read.
        ui::prompt("Error Saving Parameter FIle!");
        term::beep();
        term::wait_key();
    }
    return 1;
}

uint16_t save_params() {
    int h = platform::dos_create(core::settings.param_name);
    if (h < 0) return 0;
    int n = platform::dos_write(h, param_bytes(), param_size);
    // A short count (a full disk) left the file cut: that is a failure too.
    const int closed = platform::dos_close(h);
    return n == int(param_size) && closed >= 0 ? 1 : 0;
}

namespace {

// Which file the parameters came from when it was not the one named, until
// start-up shows it. Written by load_params, taken by param_note.
char param_note_text[80] = "";

// The installed default parameter file as a DOS name, or "" when there is
// none; host is its host path.
void installed_params(char* name, unsigned size, const char** host) {
    const char* data = platform::data_dir();
    *host = data;
    name[0] = 0;
    if (!data[0]) return;
    std::snprintf(name, size, "C:%s/QE.PAR", data);
    if (!file_exists(name, size)) name[0] = 0;
}

// The name the program uses when none is given (also when given as is).
bool default_param_name(const char* name) {
    const char want[] = "QE.PAR";
    for (unsigned i = 0; i < sizeof want; ++i) {
        char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i];
        if (c != want[i]) return false;
    }
    return true;
}

void note_installed(const char* data) {
    // What fits on the message line: a long folder shows its end.
    const unsigned room = ui::msg_room() - unsigned(sizeof "Using /QE.PAR" - 1);
    char folder[61];
    fitted_name(data, room, folder);
    std::snprintf(param_note_text, sizeof param_note_text, "Using %s/QE.PAR", folder);
}

} // namespace

const char* param_note() {
    static char shown[sizeof param_note_text];
    if (!param_note_text[0]) return nullptr;
    std::memcpy(shown, param_note_text, sizeof shown);
    param_note_text[0] = 0;
    return shown;
}

uint16_t load_params() {
    char installed[name_size];
    const char* data = "";
    for (;;) {
        const bool there = file_exists(core::settings.param_name, sizeof core::settings.param_name);
        if (there && read_params(core::settings.param_name)) return 1;
        // No QE.PAR in this folder: the installed default serves, and saving
        // the parameters still writes QE.PAR here.
        installed_params(installed, sizeof installed, &data);
        if (!there && default_param_name(core::settings.param_name) && installed[0] &&
            read_params(installed)) {
            note_installed(data);
            return 1;
        }
        // Missing, or present but unreadable: ask for another name, so an
        // unreadable file cannot keep the loop going by itself.
        term::beep();
        ui::prompt(there ? "CANNOT read Parameter Document!" : "Parameter Document not found!");
        if (ask_param_name(core::settings.param_name)) continue;
        ui::prompt("Create Parameter File? (Y/N): ");
        term::goto_cell(31, core::settings.msg_row);
        if (ui::ask_yes_no() == 1) {
            // A new file starts from the installed default's values.
            if (installed[0]) read_params(installed);
            param_screen();
            continue;
        }
        term::clear_screen();
        term::move_cursor(0, 24);
        term::dos_exit(0);
    }
}

void set_glyphs() {
    load_params();
    term::set_special_glyphs(core::params.special_chars != 0);
}

} // namespace docs
