// The document parameter record: exactly the 227 bytes of the parameter
// file, little-endian, no padding. Zero until the file is read. Rulers,
// printing, the attribute prompt and the display choices read it.
#pragma once

#include <cstdint>

namespace core {

#pragma pack(push, 1)
struct UserAttr {
    char name[5];            // up to 4 characters and a NUL
    uint8_t set_codes[21];   // at most 20 bytes, ended by FFh
    uint8_t reset_codes[21]; // same form
};

struct Params {
    uint16_t left_margin;
    uint16_t para_begin; // 126 = none
    uint16_t right_margin;
    uint8_t tabs[21]; // at most 20 columns, ended by FFh
    uint16_t form_size;
    uint16_t page_size;
    uint16_t line_spacing;
    UserAttr user[4];
    uint16_t black_white;
    uint16_t special_chars;
    uint16_t extended_mode;
};
#pragma pack(pop)

static_assert(sizeof(Params) == 227, "the parameter file is 227 bytes");

// Written by docs/param_file.cpp only: the file read and the parameter dialogue.
extern Params params;

} // namespace core
