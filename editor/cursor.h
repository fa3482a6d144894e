// The editing session's cursor.
#pragma once

#include "text/store.h"

namespace editor {

// The editing session's cursor: the editor and its commands walk the text
// with it and pass it down to their helpers; a repaint and every other walk
// (documents, printing, the rows below) use cursors of their own.
extern text::Cursor work;

} // namespace editor
