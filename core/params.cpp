#include "core/params.h"

namespace core {

Params params{};

} // namespace core
