#include "term/hooks.h"

namespace term {

Hooks hooks{};
Backend backend{};

} // namespace term
