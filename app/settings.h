// The window geometry that the command line sets in the settings record.
#pragma once

#include <cstdint>

namespace app {

// Sets top_row, input_row, msg_row, text_top and win_top for 0 <= n <= 10;
// any other value changes nothing.
void set_window_top(int16_t n);

} // namespace app
