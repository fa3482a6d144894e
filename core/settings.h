// The program-wide settings record: options, screen geometry, colours, display
// state, run-time flags and the fixed-size name fields. Filled by start-up in
// app/ (defaults, then the command line); a few fields change during the run:
// drive (document list), menu_sel (menu), msg_shown (message line), doc_saved
// and in_doc (document commands, save), insert_mode (editor), cur_attr,
// vid_offset, ansi_col and ansi_row (output primitives), win_top, win_bottom
// and win_penult (window geometry).
#pragma once

#include <cstdint>

namespace core {

// A name or path field: as long as the system's paths (PATH_MAX), NUL included.
constexpr unsigned path_size = 4096;

struct Settings {
    // Colours: normal, normal blink, reverse, reverse blink, bright,
    // bright blink, bright reverse.
    uint8_t colors[7] = {0x17, 0x97, 0x71, 0xF1, 0x1F, 0x9F, 0x79};
    uint8_t glyph_space = 0xFA;
    uint8_t glyph_tab = 0x1A;
    uint8_t glyph_return = 0x14;
    uint8_t glyph_end = 0x11;

    // Display state.
    uint16_t vid_offset = 0;
    uint16_t vid_seg = 0xB800;
    uint8_t cur_attr = 0;
    uint16_t scr_cols = 80;
    uint8_t mono = 1;
    uint16_t ansi_col = 1000;
    uint16_t ansi_row = 1000;

    // Screen geometry (start-up sets the W-dependent rows for W = 0).
    uint8_t input_row = 1;
    uint8_t input_width = 70;
    uint8_t msg_row = 3;
    uint8_t msg_col = 16;
    uint8_t top_row = 0;
    uint8_t bottom_row = 24;
    uint8_t left_col = 0;
    uint8_t right_col = 79;
    uint8_t msg_width = 40;
    uint8_t text_top = 4;
    uint8_t text_bottom = 21;
    uint8_t win_bottom = 21;
    uint8_t win_top = 4;
    uint8_t win_penult = 20;

    // Run-time state.
    uint8_t drive = 'C';
    uint8_t msg_shown = 0;
    uint8_t doc_saved = 0;
    uint8_t in_doc = 0;
    uint8_t insert_mode = 1;
    uint16_t menu_sel = 2;

    // Flags, 0 or 1.
    uint16_t preserve_screen = 0;
    uint16_t ansi_mode = 0;
    uint16_t plain_chars = 0;
    uint16_t shadow_made = 0;
    uint16_t clone = 0;
    uint16_t audio_off = 0;
    uint16_t crit_handler = 1;
    uint16_t network = 0;
    uint16_t from_brennock = 0;
    uint16_t bottom_up = 0;
    uint16_t reverse_menu = 1;
    uint16_t bios_scroll = 0;

    // Names and paths: path-sized, NUL-terminated, longer values are cut.
    char doc_name[path_size] = "";
    char print_name[path_size] = "";
    char cut_name[path_size] = "CUTPASTE.AUX";
    char param_name[path_size] = "QE.PAR";
    char exe_path[path_size] = "QE.EXE";
    char dict_path[path_size] = "KWSSPEC.DIC";
    char help_path[25] = "";
    char shell_path[path_size] = "\\command.com";
    char find_default[41] = "";
    char repl_default[41] = "";
    char keys_file[path_size] = "";
    char top_text[5] = "0";

    // Which command the first pass of the menu loop runs: 0 none, 'E' or 'P'.
    char first_command = 0;

    // The command-line word tables.
    uint16_t arg_count = 0;
    const char* arg_list[15] = {};
    const char* file_args[15] = {};
};

extern Settings settings;

// Copies src into a fixed-size field of n bytes, cutting it to n-1
// characters (or to limit characters when limit is smaller) and ending it
// with NUL.
void set_field(char* field, unsigned n, const char* src, unsigned limit = 0xFFFF);

} // namespace core
