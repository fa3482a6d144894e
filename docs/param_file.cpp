// The parameter file is exactly the 227 bytes of params, in record order.
// The dialogue edits one field at a time through param_text and writes each
// field back into params as soon as the user leaves it.
#include "docs/param_file.h"

#include <cstring>

#include "app/settings.h"
#include "docs/params.h"
#include "term/output.h"
#include "ui/message.h"

namespace docs {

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
    app::settings.cur_attr = term::attr_of(8);
    term::put_str(label);
    if (ui::edit_field(param_text, width == 0 ? 3 : width, 0x0D, 0x20, 0x7F, 1) == 0) return 0;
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

} // namespace docs
