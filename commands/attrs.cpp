// The typing attribute: the Alt-digit keys switch its bits.
#include "commands/attrs.h"

#include "term/speaker.h"

namespace commands {

void toggle_attr(uint8_t bit) {
    typing.type_attr = static_cast<uint8_t>(typing.type_attr ^ bit);
    if (typing.type_attr & bit)
        term::start_tone();
    else
        term::completion_tone();
}

void clear_attrs() {
    typing.type_attr = 0;
    term::completion_tone();
}

} // namespace commands
