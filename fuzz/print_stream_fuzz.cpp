// Arbitrary bytes as a print stream: parsed into pages, written as text
// (which may hold no control byte but LF and FF) and, for inputs of up to
// 64 KiB, drawn as a PDF that must be made.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/convert.h"
#include "platform/paper.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "print_stream_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    print::ConvertOptions opt;
    opt.kind = print::image_text;
    opt.form_lines = size > 0 ? data[0] % 80 : 0; // small forms reach the page breaks
    std::string text;
    check(print::convert_stream(data, size, opt, text) == 1, "text conversion failed");
    for (char c : text)
        check(uint8_t(c) >= 0x20 || c == '\n' || c == '\f', "a control byte in the text");
    check(text.empty() || text.back() == '\n' || text.back() == '\f', "text ends inside a line");
    if (size <= 65536) {
        opt.kind = print::image_pdf;
        opt.paper = size > 1 && (data[1] & 1) ? platform::paper_letter : platform::paper_a4;
        std::string pdf;
        check(print::convert_stream(data, size, opt, pdf) == 1, "PDF conversion failed");
        check(pdf.rfind("%PDF-", 0) == 0, "the PDF has no header");
    }
    return 0;
}
