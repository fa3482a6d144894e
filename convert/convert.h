// Print images as a reader can open them: the printed pages of a print
// stream as a PDF or as UTF-8 text. The converter program qeconv is built on
// this; the word processor itself runs qeconv for a .PDF or .TXT print-image
// name (print/disk.h), so it links none of the drawing libraries.
#pragma once

#include "print/disk.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace print {

struct ConvertOptions {
    int kind = image_pdf;
    int paper = 0;      // platform::paper_a4 or paper_letter
    int form_lines = 0; // lines on one form; 0 or less: 66
    std::string title;  // for the PDF's document information
};

// The stream of n bytes in the form of opt.kind, appended to out. 1 done,
// 0 when the PDF could not be made.
int convert_stream(const uint8_t* data, std::size_t n, const ConvertOptions& opt, std::string& out);

} // namespace print
