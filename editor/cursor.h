// The editing session's cursor.
#pragma once

#include "text/store.h"

namespace editor {

// The editing session's cursor: the editor and its commands walk the text
// with it and pass it down to their helpers; a repaint and every other walk
// (documents, printing, the rows below) use cursors of their own. One
// object rather than a record, as it is a text::Cursor already. Written by
// editor/ (the movements, the typing and deletions, the layout of the
// editing line) and commands/ (the edit loop, search, blocks and the
// auxiliary documents), and print/job.cpp sets it on the document start
// after loading the text it prints.
extern text::Cursor work;

} // namespace editor
