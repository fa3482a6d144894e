// Print images as a reader can open them: a print-image name ending in
// ".PDF" or ".TXT" (in any case) asks for the printed pages as a PDF or as
// UTF-8 text instead of the raw print stream. The print engine collects the
// stream of such a name and hands it to write_image when the job ends; the
// converter program uses convert_stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace print {

constexpr int image_raw = 0;  // the stream byte for byte
constexpr int image_pdf = 1;  // the printed pages as a PDF
constexpr int image_text = 2; // the printed pages as UTF-8 text

// The form a print-image name asks for by its extension (blanks after the
// name do not count): image_pdf, image_text or image_raw.
int image_kind(const char* name);

struct ConvertOptions {
    int kind = image_pdf;
    int paper = 0;      // platform::paper_a4 or paper_letter
    int form_lines = 0; // lines on one form; 0 or less: 66
    std::string title;  // for the PDF's document information
};

// The stream of n bytes in the form of opt.kind, appended to out. 1 done,
// 0 when the PDF could not be made.
int convert_stream(const uint8_t* data, std::size_t n, const ConvertOptions& opt, std::string& out);

// The options of a print to disk: the form that name asks for, the paper of
// the locale, the form size of the parameters (66 lines when it is 0, as
// its pages then end with form feeds), the title given.
ConvertOptions image_options(const char* name, const char* title);

// Creates (or replaces) the DOS file name and writes the stream into it in
// the form its name asks for (byte for byte for other names). 1 written, 0
// when the file cannot be created or written whole, or the PDF could not be
// made.
int write_image(const char* name, const uint8_t* data, std::size_t n, const char* title);

} // namespace print
