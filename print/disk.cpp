// A converted print image never stands half-made under the user's name: the
// converter writes into a temporary file, which replaces the name in one
// step only when the converter says it succeeded.
#include "print/disk.h"

#include "core/params.h"
#include "platform/dos_files.h"
#include "platform/paper.h"
#include "platform/run.h"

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

// Creates the file name, which must not exist yet, and writes the bytes into
// it. 1 written whole; 0 when it could not be written (it is then removed);
// -1 when the name is taken.
int write_new(const std::string& name, const uint8_t* bytes, std::size_t n) {
    const int h = platform::dos_create_new(name.c_str(), 0);
    if (h == -80) return -1;
    if (h < 0) return 0;
    const bool ok = write_all(h, bytes, n);
    const bool closed = platform::dos_close(h) == 0;
    if (ok && closed) return 1;
    platform::dos_delete(name.c_str());
    return 0;
}

// Writes the bytes into the first free name of dir followed by one of the
// numbered names "PRINT01.PRN" to "PRINT99.PRN" (pattern holds the %02d),
// or first into preferred when that is given and free. The name, or "".
std::string write_numbered(const std::string& preferred, const std::string& dir,
                           const char* pattern, const uint8_t* bytes, std::size_t n) {
    if (!preferred.empty()) {
        const int r = write_new(preferred, bytes, n);
        if (r >= 0) return r ? preferred : "";
    }
    for (int i = 1; i <= 99; ++i) {
        char part[16];
        std::snprintf(part, sizeof part, pattern, i);
        const int r = write_new(dir + part, bytes, n);
        if (r >= 0) return r ? dir + part : "";
    }
    return "";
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

ImageResult failed(const char* message, const std::string& kept) {
    ImageResult r;
    r.ok = 0;
    r.message = message;
    r.detail = kept.empty() ? "The print image could not be kept!" : "Print image kept in " + kept;
    return r;
}

ImageResult convert_image(const std::string& name, int kind, const uint8_t* data, std::size_t n,
                          const char* title) {
    const std::size_t slash = name.find_last_of("\\/:");
    const std::size_t part = slash == std::string::npos ? 0 : slash + 1;
    const std::string dir = name.substr(0, part);
    const std::size_t dot = name.rfind('.');
    const std::string image =
        write_numbered(name.substr(0, dot) + ".PRN", dir, "PRINT%02d.PRN", data, n);
    // The empty file the dialogue made is no PDF: it goes when nothing replaces it.
    if (image.empty()) {
        platform::dos_delete(name.c_str());
        return failed("Error closing print file!", "");
    }
    const std::string converter = platform::companion_program(converter_name);
    if (converter.empty()) {
        platform::dos_delete(name.c_str());
        return failed("CONVERTER qeconv Not Found!", image);
    }
    const std::string output = write_numbered("", dir, "QECONV%02d.TMP", nullptr, 0);
    const std::string host_output = output.empty() ? "" : host_path(output);
    const std::string host_image = host_path(image);
    const int status =
        host_output.empty() || host_image.empty()
            ? -1
            : platform::run_quiet(converter, converter_args(kind, title, host_output, host_image));
    if (status != 0 || platform::dos_replace(output.c_str(), name.c_str()) != 0) {
        if (!output.empty()) platform::dos_delete(output.c_str());
        platform::dos_delete(name.c_str());
        return failed("Error closing print file!", image);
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

ImageResult write_image(const char* name, const uint8_t* data, std::size_t n, const char* title) {
    const int kind = image_kind(name);
    if (kind == image_raw) {
        if (print_to_disk(name, data, n)) return {};
        ImageResult r;
        r.ok = 0;
        r.message = "Error closing print file!";
        return r;
    }
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    return convert_image(trimmed, kind, data, n, title);
}

} // namespace print
