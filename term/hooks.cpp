/*
 * Holds the callback pointers, all null at start, and the tty_disabled flag.
 */
#include "term/hooks.h"

namespace term {

Hooks hooks{};
int (*kbd_source)() = nullptr;
void (*tone_hook)(uint16_t, uint16_t, uint16_t) = nullptr;
void (*ansi_sink)(const char*, std::size_t) = nullptr;
void (*exit_hook)(int) = nullptr;
int tty_disabled = 0;

} // namespace term
