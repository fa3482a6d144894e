// The two Y/N readers of the dialogues: the menu's, which echoes the answer
// and explains a wrong key, and the editor's, which only beeps.
#include "ui/questions.h"

#include "core/settings.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "ui/message.h"

namespace ui {

using core::settings;

uint16_t ask_yes_no() {
    // Sampled before the first key, since the prompt for a wrong key sets msg_shown itself.
    bool quiet = settings.msg_shown != 0;
    uint8_t keep = settings.cur_attr;
    // prompt puts cur_attr back, so the echo is still in class 6 after a wrong key.
    settings.cur_attr = term::attr_of(6);
    uint16_t answer = 0;
    for (;;) {
        uint16_t key = term::take_key();
        while (key == 0)
            key = term::take_key();
        if (key == 'Y' || key == 'y') {
            if (!quiet) term::put_char('Y');
            answer = 1;
            break;
        }
        if (key == 'N' || key == 'n' || key == term::keys::enter) {
            if (!quiet) term::put_char('N');
            answer = 0;
            break;
        }
        if (key == term::keys::esc) {
            if (!quiet) term::put_char('!');
            answer = 2;
            break;
        }
        term::beep();
        if (!quiet) ui::prompt("INVALID selection: Y or N only.");
        // One wrong key ends the quiet mode: with a message standing, x then y gives a beep and an
        // echoed 'Y', and a second x would have brought up the explanation.
        quiet = false;
    }
    settings.cur_attr = keep;
    return answer;
}

uint16_t yes_no_key() {
    uint16_t answer = 0;
    for (;;) {
        uint16_t k = term::wait_key();
        if (k >= 'a' && k <= 'z') k = static_cast<uint16_t>(k - 'a' + 'A');
        if (k == 'Y') {
            answer = 1;
            break;
        }
        // Escape leaves answer at 0, so the caller cannot tell it from N.
        if (k == 'N' || k == term::keys::esc) break;
        term::beep();
    }
    // Tested first because clear_msg repaints the line even when no message stands.
    if (settings.msg_shown) clear_msg();
    return answer;
}

} // namespace ui
