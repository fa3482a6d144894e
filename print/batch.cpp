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
#include "platform/dos_dir.h"
#include "platform/export_host.h"
#include "platform/host_stream.h"
#include "platform/near_heap.h"
#include "print/engine.h"
#include "print/state.h"
#include "term/hooks.h"
#include "text/store.h"

namespace print {

namespace {

constexpr uint8_t ch_format = 0x0B;
constexpr uint16_t all_pages = 65535;
constexpr std::size_t cont_name_max = core::path_size - 1;
constexpr int max_continuations = 64; // a chain that names itself ends there
constexpr std::size_t max_cont_bytes = 1u << 20;

int no_key() {
    return -1;
}
void no_tone(uint16_t, uint16_t, uint16_t) {}
void no_ansi(const char*, std::size_t) {}

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

// A "CD:" line: where it begins, where the next line begins, and the name
// after its first ":" (up to the line end, at most a path's length).
struct ContLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string name;
};

// The next "CD:" line that begins at or after from (a line begins at 0 or
// after an LF); false when there is none. Soft line ends and attribute
// bytes inside the statement do not count.
bool next_continuation(const std::string& d, std::size_t from, ContLine& c) {
    static constexpr uint8_t want[3] = {'C', 'D', ':'};
    for (std::size_t at = from; at < d.size();) {
        std::size_t i = at;
        if (i + 1 < d.size() && uint8_t(d[i]) >= 0x80 && uint8_t(d[i + 1]) == ch_format) ++i;
        if (i < d.size() && uint8_t(d[i]) == ch_format) {
            std::size_t k = i + 1;
            int matched = 0;
            std::string name;
            for (; k < d.size() && d[k] != '\r'; ++k) {
                if (d[k] == '\n') continue;
                if (uint8_t(d[k]) >= 0x80 && k + 1 < d.size()) ++k;
                if (matched < 3) {
                    if (upper(uint8_t(d[k])) != want[matched]) break;
                    ++matched;
                } else if (name.size() < cont_name_max) {
                    name += d[k];
                }
            }
            if (matched == 3) {
                while (k < d.size() && d[k] != '\r')
                    ++k;
                if (k < d.size()) ++k;
                if (k < d.size() && d[k] == '\n') ++k;
                c = ContLine{at, k, name};
                return true;
            }
        }
        const std::size_t lf = d.find('\n', at);
        if (lf == std::string::npos) return false;
        at = lf + 1;
    }
    return false;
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

// The continuation documents of one print: where their names are looked
// up and what the print leaves out.
struct Chain {
    std::string folder;
    int followed = 0;
    std::string note;
};

void add_note(Chain& chain, const std::string& s) {
    chain.note += (chain.note.empty() ? "" : "; ") + s;
}

// Prints every line of the text in the store.
void print_loaded() {
    for (;;) {
        editor::work.pos = text::marks[text::line_pos];
        if (text::get_char(editor::work) == text::ch_end) return;
        const text::Pos was = text::marks[text::line_pos];
        print_line();
        if (text::marks[text::line_pos] == was) return; // a line that does not advance ends it
    }
}

// The file a continuation name means: beside the document, the name's
// letters in any case as the program's own look-up takes them.
std::string continuation_path(const Chain& chain, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    std::string found;
    if (platform::dir_lookup(chain.folder, name, found)) return chain.folder + "/" + found;
    return chain.folder + "/" + name;
}

uint16_t print_chain(const std::string& d, Chain& chain, std::string& why);

// A "CD:" line: the document it names printed as a pass of its own (rulers
// afresh, the page counters going on), as the print job does; one that
// cannot be read is left out with a note, since no one can be asked.
uint16_t follow(const std::string& name, Chain& chain, std::string& why) {
    if (++chain.followed > max_continuations) {
        if (chain.followed == max_continuations + 1)
            add_note(chain, "more than " + std::to_string(max_continuations) +
                                " continuation documents; the rest are not printed");
        return 1;
    }
    std::string bytes;
    std::string err;
    if (!platform::read_regular_file(continuation_path(chain, name), max_cont_bytes, bytes, err)) {
        add_note(chain, "its continuation " + name + " is not printed: " + err);
        return 1;
    }
    editor::reset_rulers();
    job.first_line_done = 0;
    return print_chain(bytes.substr(0, bytes.find('\x1a')), chain, why);
}

// Prints d, following each "CD:" line at its place. 0 when a part does not
// fit in the text store.
uint16_t print_chain(const std::string& d, Chain& chain, std::string& why) {
    std::size_t from = 0;
    for (;;) {
        ContLine c;
        const bool more = next_continuation(d, from, c);
        const std::size_t end = more ? c.begin : d.size();
        if (end > from) {
            if (!load(d.substr(from, end - from))) {
                why = "the document is too large for the print engine";
                return 0;
            }
            print_loaded();
        }
        if (!more) return 1;
        from = c.end;
        if (!follow(c.name, chain, why)) return 0;
    }
}

} // namespace

uint16_t print_document(const std::string& doc, const std::string& folder,
                        const core::Params& params, const std::string& tmp_dir,
                        std::string& image_path, std::string& why, std::string& note) {
    term::backend.kbd_source = no_key;
    term::backend.tone_hook = no_tone;
    term::backend.ansi_sink = no_ansi;
    term::backend.tty_disabled = 1;
    core::params = params;
    job = Job{};
    image_path = platform::stream_open_numbered(job.image.out, tmp_dir, "QEXPRT%02d.PRN");
    if (image_path.empty()) {
        why = "no print image could be made in " + (tmp_dir.empty() ? "." : tmp_dir);
        return 0;
    }
    job.to_disk = 1;
    job.copies = 0;
    job.first_page = 1;
    job.last_page = all_pages;
    job.copy_no = 2; // the first copy is being printed
    page.top_blank = 0;
    reset_copy();
    editor::reset_rulers();
    Chain chain;
    chain.folder = folder.empty() ? "." : folder;
    uint16_t done = print_chain(doc.substr(0, doc.find('\x1a')), chain, why);
    note = chain.note;
    if (done) {
        page.header_on = 0;
        page.top_blank = 0;
        page_break(1);
    }
    const bool full = job.image.out.disk_full != 0;
    if (!platform::stream_close(job.image.out) && done) {
        why = full ? "the disk is full" : "the print image could not be written";
        done = 0;
    }
    if (!done) {
        platform::stream_remove(image_path.c_str());
        image_path.clear();
    }
    return done;
}

} // namespace print
