#include "docs/params.h"

namespace docs {

Params params{};

} // namespace docs
