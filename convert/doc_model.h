// A document file read into what the export formats need: paragraphs of
// runs that share attribute bits, the ruler each paragraph was laid out
// with, and the format statements that shape pages (forced page breaks,
// header, footer, page numbers, centring, justification). Text is UTF-8:
// code page 437 glyphs become the Unicode characters they show, a hard
// space becomes U+00A0, a tab stays a tab. Soft line ends are dropped, so
// paragraphs re-flow. The model never holds more than the document's text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/params.h"

namespace convert {

// Attribute bits of a character as the document stores them (after the 80h).
constexpr uint8_t attr_underline = 0x01;
constexpr uint8_t attr_user3 = 0x02;
constexpr uint8_t attr_user4 = 0x04;
constexpr uint8_t attr_bold = 0x08;
constexpr uint8_t attr_syllable = 0x10; // a place to divide a word; no print effect
constexpr uint8_t attr_user1 = 0x20;
constexpr uint8_t attr_user2 = 0x40;
constexpr uint8_t attr_shown = 0x6F; // the bits that change how a character prints

// The bit of user attribute k (0 to 3).
constexpr uint8_t user_bits[4] = {attr_user1, attr_user2, attr_user3, attr_user4};

constexpr int no_para_column = 126; // a ruler without a paragraph beginning

struct Ruler {
    int left = 0;
    int para = no_para_column;
    int right = 0;
    std::vector<int> tabs; // increasing columns
};

struct Run {
    uint8_t attr = 0; // attr_shown bits only
    std::string text; // UTF-8
};

struct Paragraph {
    std::vector<Run> runs;
    Ruler ruler;
    bool centred = false;
    bool justified = false;
    bool page_break_before = false;
    int spacing = 1; // "LS:": lines a text line takes (1 to 3 kept; 0 counts as 1)
};

// How a user attribute comes out, from its name in the parameter file.
enum UserStyle : uint8_t { style_named, style_italic, style_super, style_sub, style_condensed };

struct Document {
    std::vector<Paragraph> paras;
    Ruler first_ruler;                     // the parameters' ruler: the page's margins
    std::string header;                    // "H1" text, UTF-8; empty: none
    std::string footer;                    // "F1" text
    bool page_numbers = false;             // "SN" or "SC" anywhere
    int first_page_number = 1;             // the number "SN"/"SC" starts with
    std::array<std::string, 4> user_names; // the parameter file's names, trimmed
    UserStyle user_style[4] = {};
    int damaged_bytes = 0; // bytes that mean nothing in a document, dropped
};

// The style a user attribute name asks for (ITAL, ITA, IT; SUPR, SUPE,
// SUP; SUBS, SUB; COND; in any case); style_named for any other name.
UserStyle user_style_of(const std::string& name);

// Why a file is not taken as a document; empty when it is one. Files that
// begin like another format (PDF, zip, ELF, images) are refused.
std::string not_a_document(const std::string& bytes);

// Reads the bytes of a document file (up to its first 1Ah) with the
// parameters' ruler and user attribute names into doc.
void read_document(const std::string& bytes, const core::Params& params, Document& doc);

// A style name made from a user attribute's name: letters and digits kept,
// anything else dropped; "User" and the attribute's number when nothing is left.
std::string user_style_name(const Document& doc, int k);

} // namespace convert
