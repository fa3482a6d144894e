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

// What close_image did; when not ok, the message for the message line and
// the detail (may be empty) for the bottom row.
struct ImageResult {
    int ok = 1;
    std::string message;
    std::string detail;
};

// The host name of the converter, looked for beside the program.
constexpr const char* converter_name = "qeconv";

// Opens the destination of job.image for the DOS name: the file itself, or
// for a .PDF or .TXT name a print image of its own beside it (NAME.PRN, or
// the first free PRINTnn.PRN when that exists), which close_image converts.
// 1, or 0 when it cannot be made (the empty file the dialogue made goes).
uint16_t open_image(const char* name);

// Closes the streamed image and, for a .PDF or .TXT name, has qeconv convert
// it into a temporary file that then replaces name; the image file is removed
// when that worked and kept (its name in the detail) when it did not. A full
// disk or another failed write is reported as an incomplete file. title (may
// be empty) is the PDF's title.
ImageResult close_image(const char* name, const char* title);

} // namespace print
