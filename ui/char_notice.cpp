// The message line shows code page 437, so a character is named by its own
// glyph where the code page has it.
#include "ui/char_notice.h"

#include "term/cp437.h"
#include "term/output.h"
#include "ui/message.h"

#include <cstdio>

namespace ui {

void char_unavailable(char32_t u) {
    char text[48];
    int c = term::cp437_from_unicode(u);
    if (c >= 0x80)
        std::snprintf(text, sizeof text, "Character not available: %c", char(c));
    else
        std::snprintf(text, sizeof text, "Character not available: U+%04X", unsigned(u));
    term::beep();
    prompt(text);
}

namespace {

void changed_report(const char* what, uint16_t changed, uint16_t dropped) {
    char text[64];
    std::snprintf(text, sizeof text, "%s: %u character%s changed, %u dropped.", what,
                  unsigned(changed), changed == 1 ? "" : "s", unsigned(dropped));
    prompt(text);
}

} // namespace

void paste_changed(uint16_t changed, uint16_t dropped) {
    changed_report("Paste", changed, dropped);
}

void import_changed(uint16_t changed, uint16_t dropped) {
    changed_report("Import", changed, dropped);
}

void key_message(const term::key_notice* notice) {
    if (!notice)
        clear_msg();
    else if (notice->refused)
        char_unavailable(notice->refused);
    else
        paste_changed(notice->changed, notice->dropped);
}

} // namespace ui
