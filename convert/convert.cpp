/*
 * Turns a print stream into raw bytes, UTF-8 text or a PDF, pulling input through a ByteSource and
 * pushing output through a ByteSink. convert_source does the work: a raw copy bypasses the page
 * parser, while the other two kinds have parse_pages call back once per page with a Pass as
 * context. convert_stream and convert_file only wrap memory or host files as source and sink
 * around it. Callbacks return 1 to go on and 0 on failure, and the adapters' structs keep the
 * error behind a failure, since the callback result cannot carry it.
 */
#include "convert/convert.h"

#include "convert/pdf_render.h"
#include "convert/text_render.h"
#include "platform/host_stream.h"

#include <cstring>

namespace print {

namespace {

constexpr std::size_t copy_chunk = 65536;

// The pass through the pages: where they go and whether that worked.
struct Pass {
    ByteSink out;
    bool first = true;
    std::string text; // one page of text
};

int text_to_sink(const Page& page, void* ctx) {
    Pass& p = *static_cast<Pass*>(ctx);
    p.text.clear();
    text_page(page, p.first, p.text);
    p.first = false;
    // A page that yields no text counts as success without a write, so the sink is not called with
    // zero bytes.
    return p.text.empty() || p.out.write(p.out.ctx, p.text.data(), p.text.size());
}

int pdf_to_sink(const Page& page, void* ctx) {
    (void)ctx;
    return pdf_page(page);
}

int copy_raw(ByteSource src, ByteSink out) {
    std::string buf(copy_chunk, '\0');
    for (;;) {
        const long n = src.read(src.ctx, reinterpret_cast<uint8_t*>(buf.data()), buf.size());
        if (n < 0) return convert_read_failed;
        if (n == 0) return convert_done;
        if (!out.write(out.ctx, buf.data(), std::size_t(n))) return convert_write_failed;
    }
}

// A sink that notes whether every write reached it.
struct Watched {
    ByteSink out;
    bool failed = false;
};

// Failure is sticky: after one refused write the real sink is not called again, and each later
// call returns 0. convert_source can thus tell a failed output from a PDF that could not be made.
int watched_write(void* ctx, const char* data, std::size_t n) {
    Watched& w = *static_cast<Watched*>(ctx);
    if (!w.failed && !w.out.write(w.out.ctx, data, n)) w.failed = true;
    return w.failed ? 0 : 1;
}

} // namespace

int convert_source(ByteSource src, const ConvertOptions& opt, ByteSink out) {
    if (opt.kind == image_raw) return copy_raw(src, out);
    Watched watched{out, false};
    const ByteSink sink{watched_write, &watched};
    Pass pass{sink, true, {}};
    if (opt.kind == image_text) {
        const int parsed = parse_pages(src, opt.form_lines, text_to_sink, &pass);
        if (parsed < 0) return convert_read_failed;
        return parsed == 1 && !watched.failed ? convert_done : convert_write_failed;
    }
    const int begun = pdf_begin(sink, opt.paper, opt.title.c_str(), opt.form_lines);
    const int parsed = begun ? parse_pages(src, opt.form_lines, pdf_to_sink, &pass) : 0;
    // Called whether or not pdf_begin succeeded, and before watched.failed is tested, so that a
    // write failing during the finish is still reported as convert_write_failed.
    const int ended = pdf_end();
    if (parsed < 0) return convert_read_failed;
    if (watched.failed) return convert_write_failed;
    return parsed == 1 && ended ? convert_done : convert_no_pdf;
}

namespace {

int append_out(void* ctx, const char* data, std::size_t n) {
    static_cast<std::string*>(ctx)->append(data, n);
    return 1;
}

} // namespace

int convert_stream(const uint8_t* data, std::size_t n, const ConvertOptions& opt,
                   std::string& out) {
    MemoryInput in{data, n};
    return convert_source({read_memory, &in}, opt, {append_out, &out}) == convert_done ? 1 : 0;
}

namespace {

// The input file, its first bytes (read to see what it is) served first.
struct FileInput {
    int handle = -1;
    uint8_t head[8] = {};
    std::size_t head_len = 0, head_at = 0;
    int err = 0;
};

// Serves the bytes convert_file read ahead before touching the handle again. A call may return
// fewer than cap: with 5 bytes in head and a cap of 65536 the first call gives 5, the next reads
// the stream.
long read_file_input(void* ctx, uint8_t* buf, std::size_t cap) {
    FileInput& in = *static_cast<FileInput*>(ctx);
    if (in.head_at < in.head_len) {
        std::size_t n = in.head_len - in.head_at;
        if (n > cap) n = cap;
        std::memcpy(buf, in.head + in.head_at, n);
        in.head_at += n;
        return long(n);
    }
    const long n = platform::stream_read(in.handle, buf, cap);
    if (n < 0) in.err = int(-n);
    return n;
}

struct FileOutput {
    int handle = -1;
    int err = 0;
};

int write_file_output(void* ctx, const char* data, std::size_t n) {
    FileOutput& out = *static_cast<FileOutput*>(ctx);
    if (out.err == 0) out.err = platform::stream_write(out.handle, data, n);
    return out.err == 0 ? 1 : 0;
}

bool starts_with(const FileInput& in, const char* text) {
    const std::size_t n = std::strlen(text);
    return in.head_len >= n && std::memcmp(in.head, text, n) == 0;
}

} // namespace

int convert_file(const char* input, const char* output, const ConvertOptions& opt, int& err) {
    err = 0;
    FileInput in;
    in.handle = platform::stream_open_in(input);
    if (in.handle < 0) {
        err = -in.handle;
        return convert_read_failed;
    }
    // A read may deliver less than asked, for instance 2 bytes and then 3, so it repeats until 5
    // bytes, the length of the longest signature tested below, or the end of input.
    while (in.head_len < 5) {
        const long n = platform::stream_read(in.handle, in.head + in.head_len, 5 - in.head_len);
        if (n < 0) {
            err = int(-n);
            platform::stream_close(in.handle);
            return convert_read_failed;
        }
        if (n == 0) break;
        in.head_len += std::size_t(n);
    }
    if (starts_with(in, "%PDF-") || starts_with(in, "%!PS")) {
        platform::stream_close(in.handle);
        return convert_not_image;
    }
    FileOutput out;
    out.handle = platform::stream_open_out(output);
    if (out.handle < 0) {
        err = -out.handle;
        platform::stream_close(in.handle);
        return convert_write_failed;
    }
    int result = convert_source({read_file_input, &in}, opt, {write_file_output, &out});
    platform::stream_close(in.handle);
    const int closed = platform::stream_close(out.handle);
    // An error can surface only at close, so a finished conversion still turns into a write
    // failure here. An earlier failure keeps its own result and errno.
    if (result == convert_done && closed != 0) {
        out.err = closed;
        result = convert_write_failed;
    }
    if (result == convert_read_failed) err = in.err;
    if (result == convert_write_failed) err = out.err;
    // Any result but success removes the output, a read failure or an unmade PDF included; in the
    // latter case err stays 0.
    if (result != convert_done) platform::stream_remove(output);
    return result;
}

} // namespace print
