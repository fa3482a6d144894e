#include "convert/convert.h"

#include "convert/page_image.h"
#include "convert/pdf_render.h"
#include "convert/text_render.h"

namespace print {

int convert_stream(const uint8_t* data, std::size_t n, const ConvertOptions& opt,
                   std::string& out) {
    if (opt.kind == image_raw) {
        out.append(reinterpret_cast<const char*>(data), n);
        return 1;
    }
    parse_stream(data, n, opt.form_lines);
    int ok = 1;
    if (opt.kind == image_text)
        render_text(out);
    else
        ok = render_pdf(opt.paper, opt.title.c_str(), out);
    clear_page_image();
    return ok;
}

} // namespace print
