/*
 * Derives the window rows from one number, so they move together: n = 2 gives input row 3, message
 * row 5, text row 6.
 */
#include "app/settings.h"

#include "core/settings.h"

namespace app {

using core::settings;

void set_window_top(int16_t n) {
    if (n < 0 || n > 10) return;
    settings.top_row = static_cast<uint8_t>(n);
    settings.input_row = static_cast<uint8_t>(n + 1);
    settings.msg_row = static_cast<uint8_t>(n + 3);
    settings.text_top = static_cast<uint8_t>(n + 4);
    settings.win_top = static_cast<uint8_t>(n + 4);
}

} // namespace app
