// A converted print image never stands half-made under the user's name: the
// converter writes into a temporary file, which replaces the name in one
// step only when the converter says it succeeded.
#include "print/disk.h"

#include "core/params.h"
#include "platform/dos_files.h"
#include "platform/paper.h"
#include "platform/run.h"
#include "platform/stream_out.h"
#include "print/state.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace print {

namespace {

// The most lines on one form that qeconv takes.
constexpr int max_form_lines = 1000;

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

bool write_all(int h, const uint8_t* bytes, std::size_t n) {
    bool ok = true;
    while (ok && n > 0) {
        const uint16_t part = n > 0x8000 ? uint16_t(0x8000) : uint16_t(n);
        ok = platform::dos_write(h, bytes, part) == part;
        bytes += part;
        n -= part;
    }
    return ok;
}

// The print image of a .PDF or .TXT name while the job streams into it (its
// DOS name; "" for a raw image). Written by open_image and close_image only.
std::string converted_image;

// Opens the first free name of dir followed by one of the numbered names
// "PRINT01.PRN" to "PRINT99.PRN" (pattern holds the %02d), or first
// preferred when that is given and free. The DOS name, or "".
std::string open_numbered(platform::StreamOut& s, const std::string& preferred,
                          const std::string& dir, const char* pattern) {
    if (!preferred.empty()) {
        const int r = platform::stream_open(s, preferred.c_str(), true);
        if (r == 0) return preferred;
        if (r == -2) return "";
    }
    for (int i = 1; i <= 99; ++i) {
        char part[16];
        std::snprintf(part, sizeof part, pattern, i);
        const int r = platform::stream_open(s, (dir + part).c_str(), true);
        if (r == 0) return dir + part;
        if (r == -2) return "";
    }
    return "";
}

std::string trimmed(const char* name) {
    std::string t = name;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

std::string dir_of(const std::string& name) {
    const std::size_t slash = name.find_last_of("\\/:");
    return name.substr(0, slash == std::string::npos ? 0 : slash + 1);
}

std::string host_path(const std::string& name) {
    char host[platform::host_path_max];
    if (platform::dos_host_path(name.c_str(), host, sizeof host) != 0) return "";
    return host;
}

// What qeconv is asked to do: the form, the paper of the locale, the form
// size of the parameters (66 lines when it is 0, as its pages then end with
// form feeds) and the title.
std::vector<std::string> converter_args(int kind, const char* title, const std::string& output,
                                        const std::string& image) {
    int lines = core::params.form_size > 0 ? int(core::params.form_size) : default_form_lines;
    if (lines > max_form_lines) lines = max_form_lines;
    return {kind == image_text ? "--text" : "--pdf",
            platform::locale_paper() == platform::paper_letter ? "--paper=letter" : "--paper=a4",
            "--lines=" + std::to_string(lines),
            std::string("--title=") + (title ? title : ""),
            "--output=" + output,
            "--",
            image};
}

// why (may be empty) and where the print image is, for the bottom row.
ImageResult failed(const std::string& message, const std::string& why, const std::string& kept) {
    ImageResult r;
    r.ok = 0;
    r.message = message;
    r.detail =
        (why.empty() ? "" : why + "; ") +
        (kept.empty() ? "The print image could not be kept!" : "Print image kept in " + kept);
    return r;
}

// Why the streamed image is short, or "" when every byte reached it.
std::string stream_trouble(const platform::StreamOut& s) {
    if (!s.failed) return "";
    return s.disk_full ? "the disk is full" : "it could not be written";
}

ImageResult convert_image(const std::string& name, int kind, const std::string& image,
                          const char* title) {
    const std::string dir = dir_of(name);
    const std::string converter = platform::companion_program(converter_name);
    if (converter.empty()) {
        platform::dos_delete(name.c_str());
        return failed("CONVERTER qeconv Not Found!", name + " was not made", image);
    }
    platform::StreamOut probe;
    const std::string output = open_numbered(probe, "", dir, "QECONV%02d.TMP");
    platform::stream_close(probe);
    const std::string host_output = output.empty() ? "" : host_path(output);
    const std::string host_image = host_path(image);
    std::string said;
    const int status =
        host_output.empty() || host_image.empty()
            ? -1
            : platform::run_quiet(converter, converter_args(kind, title, host_output, host_image),
                                  &said);
    if (status != 0 || platform::dos_replace(output.c_str(), name.c_str()) != 0) {
        if (!output.empty()) platform::dos_delete(output.c_str());
        platform::dos_delete(name.c_str());
        std::string why = status == 0  ? "it could not be put in place"
                          : status < 0 ? "qeconv could not be started"
                                       : "qeconv failed";
        if (!said.empty()) why += ": " + said;
        return failed("INCOMPLETE: " + name + " not made", why, image);
    }
    platform::dos_delete(image.c_str());
    return {};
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

uint16_t print_to_disk(const char* name, const uint8_t* bytes, std::size_t n) {
    const int h = platform::dos_create(name, 0);
    if (h < 0) return 0;
    const bool ok = write_all(h, bytes, n);
    const bool closed = platform::dos_close(h) == 0;
    return ok && closed ? 1 : 0;
}

uint16_t open_image(const char* name) {
    platform::StreamOut& s = job.image.out;
    job.image.clear();
    converted_image.clear();
    const std::string target = trimmed(name);
    if (image_kind(name) == image_raw) return platform::stream_open(s, target.c_str(), false) == 0;
    const std::size_t dot = target.rfind('.');
    converted_image =
        open_numbered(s, target.substr(0, dot) + ".PRN", dir_of(target), "PRINT%02d.PRN");
    if (!converted_image.empty()) return 1;
    // The empty file the dialogue made is no PDF: it goes when nothing replaces it.
    platform::dos_delete(target.c_str());
    return 0;
}

ImageResult close_image(const char* name, const char* title) {
    platform::StreamOut& s = job.image.out;
    platform::stream_close(s);
    const std::string target = trimmed(name);
    const std::string trouble = stream_trouble(s);
    if (converted_image.empty()) {
        if (trouble.empty()) return {};
        ImageResult r;
        r.ok = 0;
        r.message = "INCOMPLETE Print File: " + target;
        r.detail = trouble;
        return r;
    }
    const std::string image = converted_image;
    converted_image.clear();
    if (!trouble.empty()) {
        platform::dos_delete(target.c_str());
        return failed("INCOMPLETE: " + target + " not made", trouble, image);
    }
    return convert_image(target, image_kind(name), image, title);
}

} // namespace print
