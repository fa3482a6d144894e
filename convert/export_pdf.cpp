// The print image waits in a temporary file between the engine and the
// converter, so a document whose statements make a huge image costs disk,
// not memory.
#include "convert/export_pdf.h"

#include <cstdint>

#include "convert/convert.h"
#include "platform/host_stream.h"
#include "print/batch.h"
#include "print/disk.h"

namespace convert {

namespace {
constexpr int max_form_lines = 1000; // the most the page parser takes

long read_handle(void* ctx, uint8_t* buf, std::size_t cap) {
    return platform::stream_read(*static_cast<int*>(ctx), buf, cap);
}

int append(void* ctx, const char* data, std::size_t n) {
    static_cast<std::string*>(ctx)->append(data, n);
    return 1;
}
} // namespace

int to_pdf(const std::string& doc, const std::string& folder, const core::Params& params,
           const PageSetup& page, const std::string& title, std::string& out, std::string& why,
           std::string& note) {
    std::string image;
    if (!print::print_document(doc, folder, params, platform::temp_dir(), image, why, note))
        return 0;
    print::ConvertOptions opt;
    opt.kind = print::image_pdf;
    opt.paper = page.paper;
    // As a print to a .PDF name: the form size of the parameters, 66 lines when 0.
    int lines = params.form_size > 0 ? int(params.form_size & 0xFFFF) : print::default_form_lines;
    opt.form_lines = lines > max_form_lines ? max_form_lines : lines;
    opt.title = title;
    int in = platform::stream_open_in(image.c_str());
    int drawn = 0;
    if (in >= 0) {
        drawn = print::convert_source({read_handle, &in}, opt, {append, &out});
        platform::stream_close(in);
    }
    platform::stream_remove(image.c_str());
    if (in < 0) {
        why = "the print image could not be read back";
        return 0;
    }
    if (drawn != print::convert_done) {
        why = "the PDF could not be drawn (is the font DejaVu Sans Mono installed?)";
        return 0;
    }
    return 1;
}

} // namespace convert
