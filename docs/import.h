// Plain text files of other programs (LF line ends, perhaps UTF-8) brought
// in as documents: each LF a paragraph end, blank lines kept as empty
// paragraphs, tabs kept, characters beyond ASCII in their plain form.
#pragma once

#include <cstdint>

namespace docs {

// 1 when the file is evidently not a document: it holds no CR before its
// first 1Ah, and an empty line (two LFs in a row), a run of two or more
// bytes of 80h and above (UTF-8; in a document such a byte is an attribute
// byte, always followed by a 7-bit character), a last byte LF, or a first
// byte LF that no format line follows. 0 when it is a document or cannot be
// read.
uint16_t is_plain_text(const char* name);

// Loads the file as plain text into the text store just made and emptied
// (set_buf, null_buf), with doc_start and every mark at its first byte. 1
// when all of it came in; 0 when it cannot be opened or read ("ERROR Reading
// FIle.") or after "Document too large!" (the store then holds what fitted).
// Characters brought to their plain form and those left out are counted:
// "Import: N characters changed, M dropped." then waits for a key.
uint16_t import_text(const char* name);

// 1 while the text in the store came from import_text and has not been
// saved as a document since: its first save asks for a document name and
// never writes over the file it came from.
uint16_t imported();
// The imported text was saved as a document, or the store was given other
// text (fresh_store calls it).
void import_done();

} // namespace docs
