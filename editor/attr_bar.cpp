// The attribute prompt: "Use 'ALT' with Digit: " and eight items whose name
// classes show, for items 1 to 7, whether the bit is in type_attr and in the
// attribute of the character under the cursor.
#include "editor/attr_bar.h"

#include "core/params.h"
#include "core/settings.h"
#include "editor/render.h"
#include "editor/window.h"
#include "term/output.h"
#include "text/store.h"
#include "ui/message.h"

namespace editor {

using core::settings;

namespace {

constexpr uint16_t item_cols[8] = {23, 30, 37, 44, 51, 58, 65, 72};
constexpr uint8_t item_bits[7] = {text::attr_bold,    text::attr_undl,    text::attr_syll,
                                  text::attr_user[0], text::attr_user[1], text::attr_user[2],
                                  text::attr_user[3]};
constexpr const char* fixed_names[3] = {"BOLD", "UNDL", "SYLL"};

void put_in(uint16_t cls, const char* s) {
    settings.cur_attr = term::attr_of(cls);
    term::put_str(s);
}

// Class of an item's name: in type_attr and under the cursor 11, typing only
// 6, under the cursor only 8, neither 0.
uint16_t item_class(uint8_t bit) {
    const bool typed = (typing.type_attr & bit) != 0;
    const bool under = typing.cursor_attr != 0 && (typing.cursor_attr & bit) != 0;
    if (typed) return under ? 11 : 6;
    return under ? 8 : 0;
}

} // namespace

void show_attr_bar(uint16_t force) {
    if (typing.type_attr == typing.shown_attr && !force) return;
    typing.shown_attr = typing.type_attr;
    if (render.ext_mode) {
        if (typing.type_attr == 0) return;
        render.ext_mode = 0;
        editor::normal_rows();
        ui::prompt("<Alt/F9> to reactivate extended mode.");
    }
    const uint8_t keep = settings.cur_attr;
    term::goto_cell(1, settings.bottom_row);
    put_in(0, "Use '");
    put_in(8, "ALT");
    put_in(0, "' with Digit: ");
    for (uint16_t i = 0; i < 8; ++i) {
        term::goto_cell(item_cols[i], settings.bottom_row);
        const char digit[2] = {static_cast<char>('1' + i), 0};
        put_in(8, digit);
        put_in(0, "=");
        if (i == 7) {
            put_in(0, "CLEAR");
            break;
        }
        char name[5] = "";
        if (i < 3) {
            core::set_field(name, sizeof name, fixed_names[i]);
        } else {
            // The record's name field need not end with a NUL.
            const char* src = core::params.user[i - 3].name;
            uint16_t n = 0;
            while (n < 4 && src[n]) {
                name[n] = src[n];
                ++n;
            }
            name[n] = 0;
        }
        put_in(item_class(item_bits[i]), name);
        // A shorter name than the last one drawn leaves no letters behind.
        uint16_t len = 0;
        while (name[len])
            ++len;
        settings.cur_attr = term::attr_of(0);
        if (len < 4) term::put_repeat(' ', static_cast<uint16_t>(4 - len));
    }
    settings.cur_attr = keep;
}

} // namespace editor
