// The faces of the PDF's monospaced font: the TrueType files fontconfig finds
// for DejaVu Sans Mono (regular, bold, oblique, bold oblique), read whole to
// be embedded, with the metrics and the character map the PDF writer needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace print {

struct FontFace {
    std::string data;   // the font file, embedded as it is
    std::string name;   // its PostScript name
    int units = 1000;   // font units per em
    int advance = 600;  // advance of the glyph of "M" (every glyph of a monospaced font)
    int ascent = 800;   // above the baseline, font units
    int descent = -200; // below it (negative)
    int bbox[4] = {};   // xMin yMin xMax yMax
    double italic = 0;  // italic angle, degrees
    uint32_t cmap = 0;  // offset of the Unicode character map (format 4), 0: none
};

// Reads face 0 regular, 1 bold, 2 oblique, 3 bold oblique into out. 1 done,
// 0 when no TrueType file of it could be found or read.
int load_face(int face, FontFace& out);

// Frees what finding the faces took (fontconfig's caches).
void release_fonts();

// The face's file with only the glyphs of used (and the missing glyph, and
// the parts of composite glyphs) kept: the tables a PDF reader draws
// TrueType glyphs with (head, hhea, hmtx, maxp, loca, glyf and the hinting
// programs). The file as it is when it cannot be taken apart.
std::string subset_font(const FontFace& f, const std::vector<uint16_t>& used);

// The glyph of code point cp in the face, 0 (the missing glyph) when none.
uint16_t glyph_of(const FontFace& f, uint32_t cp);

} // namespace print
