#include "editor/hooks.h"

namespace editor {

Hooks hooks{};

} // namespace editor
