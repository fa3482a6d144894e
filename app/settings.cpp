#include "app/settings.h"

namespace app {

Settings settings;

void set_field(char* field, unsigned n, const char* src, unsigned limit) {
    unsigned max = n - 1 < limit ? n - 1 : limit;
    unsigned i = 0;
    for (; src && src[i] && i < max; ++i)
        field[i] = src[i];
    field[i] = 0;
}

void set_window_top(int16_t n) {
    if (n < 0 || n > 10)
        return;
    settings.top_row = static_cast<uint8_t>(n);
    settings.input_row = static_cast<uint8_t>(n + 1);
    settings.msg_row = static_cast<uint8_t>(n + 3);
    settings.text_top = static_cast<uint8_t>(n + 4);
    settings.win_top = static_cast<uint8_t>(n + 4);
}

} // namespace app
