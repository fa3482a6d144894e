// The batch print: the text store made afresh for each document and filled
// from memory, the keyboard, the speaker and the terminal stood in for by
// silent hooks, then the copy loop of the print job reduced to one copy of
// one pass to disk.
#include "print/batch.h"

#include <cstring>

#include "core/params.h"
#include "docs/docfile.h"
#include "editor/cursor.h"
#include "editor/ruler.h"
#include "platform/near_heap.h"
#include "print/engine.h"
#include "print/state.h"
#include "term/hooks.h"
#include "text/store.h"

namespace print {

namespace {

constexpr uint8_t ch_format = 0x0B;
constexpr uint16_t all_pages = 65535;

int no_key() {
    return -1;
}
void no_tone(uint16_t, uint16_t, uint16_t) {}
void no_ansi(const char*, std::size_t) {}

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

// Turns every "CD:" statement into a comment; true when there was one.
bool drop_continuations(std::string& d) {
    static constexpr uint8_t want[3] = {'C', 'D', ':'};
    bool found = false;
    std::size_t at = 0;
    for (;;) {
        std::size_t i = at;
        if (i + 1 < d.size() && uint8_t(d[i]) >= 0x80 && uint8_t(d[i + 1]) == ch_format) ++i;
        if (i < d.size() && uint8_t(d[i]) == ch_format) {
            int matched = 0;
            for (std::size_t k = i + 1; k < d.size() && matched < 3; ++k) {
                if (d[k] == '\n') continue;
                if (upper(uint8_t(d[k])) != want[matched]) break;
                ++matched;
            }
            if (matched == 3) {
                d[i + 1] = '"';
                found = true;
            }
        }
        const std::size_t lf = d.find('\n', at);
        if (lf == std::string::npos) return found;
        at = lf + 1;
    }
}

// The store afresh with the text of d, as a load from a file leaves it.
uint16_t load(const std::string& d) {
    platform::near_heap_init();
    text::store.text_buf = 0;
    if (!text::set_buf().ok) return 0;
    text::null_buf();
    text::Fill fill = text::fill_start();
    std::size_t at = 0;
    while (at < d.size()) {
        const std::size_t n = d.size() - at < text::block_text ? d.size() - at : text::block_text;
        text::fill_put(fill, reinterpret_cast<const uint8_t*>(d.data() + at), uint16_t(n));
        at += n;
        if (n < text::block_text) break;
        if (!text::fill_next(fill)) {
            text::fill_cut(fill);
            return 0;
        }
    }
    text::fill_end(fill);
    docs::set_doc_start();
    docs::del_extra_nl();
    const text::Pos start = text::marks[text::doc_start];
    for (text::Mark m : {text::edit_pos, text::top_line, text::pen_line, text::line_pos})
        text::marks[m] = start;
    editor::work.pos = start;
    text::get_char(editor::work);
    return 1;
}

// The bytes the engine appended to the job's image, moved into out.
void take_image(std::string& out) {
    out.assign(job.image.begin(), job.image.end());
    job.image.clear();
}

} // namespace

uint16_t print_document(const std::string& doc, const core::Params& params, std::string& image,
                        std::string& why, std::string& note) {
    term::backend.kbd_source = no_key;
    term::backend.tone_hook = no_tone;
    term::backend.ansi_sink = no_ansi;
    term::backend.tty_disabled = 1;
    core::params = params;
    std::string d = doc.substr(0, doc.find('\x1a'));
    note = drop_continuations(d) ? "its continuation documents (CD:) are not printed" : "";
    if (!load(d)) {
        why = "the document is too large for the print engine";
        return 0;
    }
    job = Job{};
    job.to_disk = 1;
    job.copies = 0;
    job.first_page = 1;
    job.last_page = all_pages;
    job.copy_no = 2; // the first copy is being printed
    page.top_blank = 0;
    reset_copy();
    editor::reset_rulers();
    for (;;) {
        editor::work.pos = text::marks[text::line_pos];
        if (text::get_char(editor::work) == text::ch_end) break;
        const text::Pos was = text::marks[text::line_pos];
        print_line();
        if (text::marks[text::line_pos] == was) break; // a line that does not advance ends it
    }
    page.header_on = 0;
    page.top_blank = 0;
    page_break(1);
    take_image(image);
    return 1;
}

} // namespace print
