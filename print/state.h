// The print job's and the page engine's program-wide state. The job (the
// dialogue and the copy loop) sets the start values of each copy; the engine
// (format statements, line printing and page ends) changes them line by line.
// Values survive from one job to the next unless the job resets them.
#pragma once

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "platform/stream_out.h"

namespace print {

// The print image on its way to disk. While the job has its file open
// (out.fd >= 0) each byte streams into it through a fixed buffer; a caller
// that opened none (a benchmark, a unit test) gets the bytes kept in held.
// The job opens and closes it (print/job.cpp, print/disk.cpp); the engine
// appends with push_back.
struct ImageOut {
    platform::StreamOut out;
    std::string held;
    void push_back(char c) {
        if (out.fd >= 0)
            platform::stream_put(out, uint8_t(c));
        else
            held.push_back(c);
    }
    // Bytes made: those on disk and in the buffer, or those held.
    uint64_t size() const { return out.bytes + out.used + held.size(); }
    const char* data() const { return held.data(); }
    std::string::const_iterator begin() const { return held.begin(); }
    std::string::const_iterator end() const { return held.end(); }
    void clear() { held.clear(); }
};

// Written by the print job (print/job.cpp); the engine sets interrupted,
// cont_pending, pause_each_page and first_line_done and appends to image.
struct Job {
    char image_name[core::path_size] = "";     // the print-image file; remembered between jobs
    char num_text[34] = "";                    // the number fields of the dialogue
    char first_name[core::path_size] = "";     // print_name of the first document of a chain
    char first_doc_name[core::path_size] = ""; // doc_name while the first document was printed
    uint16_t copies = 0;                       // copies still to start
    uint16_t first_page = 1;                   // page range (page_count), inclusive
    uint16_t last_page = 999;
    uint8_t pause_each_page = 0;
    uint8_t to_display = 0;
    uint8_t to_disk = 0;
    uint8_t interrupted = 0;      // Escape or End: "CONTINUE Printing?" follows
    uint8_t cont_pending = 0;     // a "CD:" asked for a continuation document
    uint8_t rest_saved = 0;       // the first document waits in $$QEMAIN.DOC
    uint32_t rest_offset = 0;     // text bytes of it before the rest to print
    uint8_t text_was_changed = 0; // the store's unsaved-changes flag before the chain
    uint16_t copy_no = 1;         // one more than the copy being printed
    uint8_t first_line_done = 0;
    ImageOut image;          // the print image, streamed to its file
    std::string incomplete;  // why the job stopped short ("" when it did not)
    uint32_t pages_done = 0; // pages output by the copies that ended
};
extern Job job;

// Written by the engine (print/engine.cpp: reset_copy sets each copy's start
// values, the statements and page ends the rest); the job also clears
// header_on and top_blank (print/job.cpp).
struct Page {
    int16_t page_no = 1;     // number printed in the page-number line
    uint16_t page_count = 1; // physical page, for the range and the progress
    int16_t form_lines = 0;  // lines on a form; 0: a form feed ends each page
    int16_t form_left = 0;
    int16_t page_lines = 0; // text lines on a page
    int16_t page_left = 0;
    int16_t disp_left = 0;  // lines to show before "Display Full"
    uint16_t disp_col = 0;  // output column on the display
    int16_t top_blank = 0;  // "VM": blank lines after the top of each page
    int16_t spacing = 1;    // "LS:": newlines after each text line
    int16_t num_indent = 0; // blanks before the page-number text
    uint8_t number_pages = 0;
    uint8_t number_copies = 0;
    uint8_t justify = 0;
    uint8_t header_on = 0;
    uint8_t footer_on = 0;
    uint8_t stmt_line = 0; // the current line is a format line
    uint8_t top_due = 0;   // a page ended: the next page's top waits for its first line
    uint8_t page_used = 0; // something was printed on the current page
    char header_text[128] = "";
    char footer_text[128] = "";
    char cont_name[core::path_size] = "";
    // The statement of the current line: its bytes after the 0Bh, soft line
    // ends left out, ended by its CR or 1Ah.
    uint8_t stmt[601] = {};
};
extern Page page;

} // namespace print
