// The print image stays in memory between the engine and the converter.
#include "convert/export_pdf.h"

#include <cstdint>

#include "convert/convert.h"
#include "print/batch.h"
#include "print/disk.h"

namespace convert {

namespace {
constexpr int max_form_lines = 1000; // the most the page parser takes
}

int to_pdf(const std::string& doc, const std::string& folder, const core::Params& params,
           const PageSetup& page, const std::string& title, std::string& out, std::string& why,
           std::string& note) {
    std::string image;
    if (!print::print_document(doc, folder, params, image, why, note)) return 0;
    print::ConvertOptions opt;
    opt.kind = print::image_pdf;
    opt.paper = page.paper;
    // As a print to a .PDF name: the form size of the parameters, 66 lines when 0.
    int lines = params.form_size > 0 ? int(params.form_size & 0xFFFF) : print::default_form_lines;
    opt.form_lines = lines > max_form_lines ? max_form_lines : lines;
    opt.title = title;
    if (!print::convert_stream(reinterpret_cast<const uint8_t*>(image.data()), image.size(), opt,
                               out)) {
        why = "the PDF could not be drawn (is the font DejaVu Sans Mono installed?)";
        return 0;
    }
    return 1;
}

} // namespace convert
