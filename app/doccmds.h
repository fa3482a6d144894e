// The document commands of the main menu that work on a whole document by
// its file name: ENTER, EDIT, RENAME and DELETE.
#pragma once

#include <cstdint>

namespace app {

// 0: the store is empty and ready for the editor; 1: cancelled (the text in
// memory was kept).
uint16_t enter_doc();
// 0: a document is loaded, or the text in memory is to be edited untitled
// (empty name); 1: cancelled or the load failed. direct 1 takes doc_name as
// given on the first try (after -e).
uint16_t edit_doc(uint16_t direct);
// 1: the user ended the command (empty name or Escape); 0: DOS refused.
// After each success the dialogue is offered again.
uint16_t rename_doc();
uint16_t delete_doc();

} // namespace app
