// Shared test helper for the editor tests: loads a small document, given as
// text-store bytes, into a fresh text store and reads the store back as
// bytes. Any test of the text, the layout or the window may use it.
#pragma once

#include <string>
#include <string_view>

#include "text/store.h"

namespace textdoc {

// A fresh store (default heap) holding the leading LF, `bytes` and the end
// bytes. Every mark and editor::work.pos designate the first cell of the document.
void load(std::string_view bytes);

// The document from doc_start up to and including the first 1Ah, free bytes
// left out, attribute bytes kept.
std::string text();
// The same without attribute bytes.
std::string plain();
// Every non-free byte of the block chain, from text_base to its end.
std::string raw();

// The position of cell n counted from doc_start (0 is doc_start).
text::Pos cell_pos(unsigned n);
// The character and the attribute byte of the cell at p (editor::work is kept).
unsigned char char_at(text::Pos p);
unsigned char attr_at(text::Pos p);

} // namespace textdoc
