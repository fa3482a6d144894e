/*
 * Holds the one settings record and the bounded copy that fills its name fields.
 */
#include "core/settings.h"

namespace core {

Settings settings;

void set_field(char* field, unsigned n, const char* src, unsigned limit) {
    unsigned max = n - 1 < limit ? n - 1 : limit;
    unsigned i = 0;
    // A null src leaves the field empty.
    for (; src && src[i] && i < max; ++i)
        field[i] = src[i];
    field[i] = 0;
}

} // namespace core
