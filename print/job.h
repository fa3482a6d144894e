// The print job: menu item 3 and the -p option. Its dialogue asks for the
// document, the copies, the page range, the pauses and the destination
// (display, print-image file or printer); then each copy, and each
// continuation document that a "CD:" statement names, is printed line by
// line through the page engine. Bytes for the printer reach the system
// spooler when the job ends, also when it was interrupted.
#pragma once

#include <cstdint>

namespace print {

// The temporary copy of the first document while a continuation prints.
constexpr const char* chain_doc = "$$QEMAIN.DOC";
constexpr const char* chain_bak = "$$QEMAIN.BAK";

// 0 when the dialogue was left with Escape or a document could not be
// loaded; 1 when printing ran (to the end or until the user stopped it).
// A chain of continuations leaves the whole first document in the text
// store, and every copy prints the whole chain.
uint16_t print_job();

} // namespace print
