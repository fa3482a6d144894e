/*
 * Shows a one-row prompt whose label carries the caller's word, edits the caller's buffer, and
 * resolves the name once the row is blank again.
 */
#include "print/name_prompt.h"

#include <cstring>

#include "core/settings.h"
#include "docs/docfile.h"
#include "term/key_codes.h"
#include "term/output.h"
#include "ui/message.h"

namespace print {

using core::settings;

uint16_t ask_doc_name(const char* kind, char* name) {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(1, settings.input_row);
    term::put_plain("ENTER Name of ");
    term::put_plain(kind);
    term::put_plain(" Document: ");
    // The result is held until the row has been blanked, so Escape clears the prompt too and skips
    // resolve_name.
    const uint16_t entered = ui::edit_field(name, 29, term::keys::enter, 0x20, 0x7A, 1);
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(1, settings.input_row);
    term::put_repeat(' ', settings.input_width);
    if (!entered) return 0;
    docs::resolve_name(name);
    return 1;
}

} // namespace print
