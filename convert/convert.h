// Print images as a reader can open them: the printed pages of a print
// stream as a PDF or as UTF-8 text. The converter program qeconv is built on
// this; the word processor itself runs qeconv for a .PDF or .TXT print-image
// name (print/disk.h), so it links none of the drawing libraries. The
// stream is read, converted and written a page at a time, so memory stays
// bounded whatever its length.
#pragma once

#include "convert/page_image.h"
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

// What a conversion came to.
constexpr int convert_done = 1;
constexpr int convert_no_pdf = 0;        // the PDF could not be made (no font)
constexpr int convert_read_failed = -1;  // the input could not be read
constexpr int convert_write_failed = -2; // the output could not be written
constexpr int convert_not_image = -3;    // the input is a PDF or PostScript already

// The stream that src delivers, in the form of opt.kind, onto out.
int convert_source(ByteSource src, const ConvertOptions& opt, ByteSink out);

// The stream of n bytes in the form of opt.kind, appended to out. 1 done,
// 0 when the PDF could not be made.
int convert_stream(const uint8_t* data, std::size_t n, const ConvertOptions& opt, std::string& out);

// The host file input (nullptr or "-": standard input) into the host file
// output (nullptr or "-": standard output), which is only created once the
// input has begun as a print image and is removed when writing it failed.
// One of the results above; err is the errno of a failed read or write.
int convert_file(const char* input, const char* output, const ConvertOptions& opt, int& err);

} // namespace print
