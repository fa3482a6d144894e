/*
 * Turns a captured print stream into the bytes of a print-image file. The extension of the name
 * picks the form: a raw stream passes through unchanged, while the others are parsed into one
 * shared page image, which a renderer reads and which is then cleared. Two conversions therefore
 * must not overlap.
 */
#include "print/convert.h"

#include "core/params.h"
#include "platform/paper.h"
#include "print/disk.h"
#include "print/page_image.h"
#include "print/pdf_render.h"
#include "print/text_render.h"

#include <cstring>

namespace print {

namespace {

// Only name is folded, so ext must be given in upper case; len lets the caller leave out trailing
// blanks.
bool ends_with_folded(const char* name, std::size_t len, const char* ext) {
    std::size_t n = std::strlen(ext);
    if (len < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[len - n + i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != ext[i]) return false;
    }
    return true;
}

} // namespace

int image_kind(const char* name) {
    std::size_t len = std::strlen(name);
    while (len > 0 && name[len - 1] == ' ')
        --len;
    if (ends_with_folded(name, len, ".PDF")) return image_pdf;
    if (ends_with_folded(name, len, ".TXT")) return image_text;
    return image_raw;
}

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
    // Runs after a failed PDF too, so no pages stay behind for the next stream.
    clear_page_image();
    return ok;
}

ConvertOptions image_options(const char* name, const char* title) {
    ConvertOptions opt;
    opt.kind = image_kind(name);
    opt.paper = platform::locale_paper();
    int form = core::params.form_size;
    opt.form_lines = form > 0 ? form : default_form_lines;
    opt.title = title ? title : "";
    return opt;
}

int write_image(const char* name, const uint8_t* data, std::size_t n, const char* title) {
    ConvertOptions opt = image_options(name, title);
    if (opt.kind == image_raw) return print_to_disk(name, data, n);
    std::string out;
    // The output is complete in memory before the file is created, so a failed PDF leaves an
    // existing file of that name untouched.
    if (!convert_stream(data, n, opt, out)) return 0;
    return print_to_disk(name, reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

} // namespace print
