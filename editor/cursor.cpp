#include "editor/cursor.h"

namespace editor {

text::Cursor work;

} // namespace editor
