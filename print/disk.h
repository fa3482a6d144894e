// The print-image file: where the bytes of a job printed to disk go. A name
// ending in ".PDF" or ".TXT" (in any case) asks for the printed pages as a
// PDF or as UTF-8 text instead of the raw print stream; the converter
// program qeconv, beside the program's own binary, makes them from the
// print image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace print {

// Lines on one form when nothing else is said: 11 inches at 6 lines an inch.
constexpr int default_form_lines = 66;

constexpr int image_raw = 0;  // the stream byte for byte
constexpr int image_pdf = 1;  // the printed pages as a PDF
constexpr int image_text = 2; // the printed pages as UTF-8 text

// The form a print-image name asks for by its extension (blanks after the
// name do not count): image_pdf, image_text or image_raw.
int image_kind(const char* name);

// Writes the whole print image into the file name (created or replaced).
// 1 when every byte is on disk and the file is closed.
uint16_t print_to_disk(const char* name, const uint8_t* bytes, std::size_t n);

// What write_image did; when not ok, the message for the message line and
// the detail (may be empty) for the bottom row.
struct ImageResult {
    int ok = 1;
    const char* message = "";
    std::string detail;
};

// The host name of the converter, looked for beside the program.
constexpr const char* converter_name = "qeconv";

// Puts the print image of a job into the DOS file name in the form its name
// asks for. Other names get the bytes as they are. For a .PDF or .TXT name
// the image goes first into a file of its own beside it (NAME.PRN, or the
// first free PRINTnn.PRN when that exists), which qeconv converts into a
// temporary file that then replaces name; the image file is removed when
// that worked and kept (its name in the detail) when it did not. title
// (may be empty) is the PDF's title.
ImageResult write_image(const char* name, const uint8_t* data, std::size_t n, const char* title);

} // namespace print
