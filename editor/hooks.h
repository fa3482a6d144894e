// Every function pointer through which the editor calls the layers above it:
// the editing commands (help, print attributes, search, blocks and auxiliary
// documents) and the print engine. app::install_hooks sets them at start-up.
// A command key whose hook is null says that the command is not available;
// the other hooks are skipped while null.
#pragma once

#include <cstdint>

namespace editor {

struct Hooks {
    // Help screens: the editor's help for Alt-H and unbound keys (topic 2).
    void (*help)(uint16_t topic, uint16_t page);

    // Print attributes: the Alt-digit keys and the attribute prompt on
    // bottom_row (force 1: drawn even when type_attr did not change).
    void (*toggle_attr)(uint8_t bit);
    void (*clear_attrs)();
    void (*attr_bar)(uint16_t force);

    // Search and replace: replace 1 also asks for the replacement; key is the
    // key that chose the command (it also ends the texts).
    uint16_t (*search_fwd)(uint16_t replace, uint16_t key);
    uint16_t (*search_back)(uint16_t replace, uint16_t key);

    // Blocks and auxiliary documents.
    uint16_t (*block_cmd)(uint16_t move);
    uint16_t (*cancel_block)(); // 1 when a marked beginning was cancelled
    void (*block_reset)();      // forgets a marked beginning when an edit starts
    uint16_t (*insert_aux)();
    uint16_t (*read_input_doc)();
    void (*change_names)();
    void (*show_aux_name)();

    // Receives the digits of show_number(-1, ...): the print engine's emit.
    void (*number_emit)(uint8_t ch);
};
extern Hooks hooks;

} // namespace editor
