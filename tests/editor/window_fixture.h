// Fixture for the window, painter and status tests: a fresh settings record
// in console mode with readable glyphs, parameters with a page size of 10,
// the editor state of an edit's start, a scripted keyboard, and the editor's
// opening walk from the document start to the cursor. ANSI tests switch on
// the shadow and catch standard output for a libvterm screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/params.h"
#include "core/settings.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/status.h"
#include "editor/window.h"
#include "support/textdoc.h"
#include "support/vterm_screen.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/tty.h"
#include "term/video.h"
#include "text/store.h"

#include "support/screen_mem.h"

namespace wintest {

using core::settings;
using text::marks;

// DOS bytes handed out one a poll; -1 is an empty poll.
inline std::vector<int> key_bytes;
inline size_t key_at = 0;
inline int scripted_key() {
    return key_at < key_bytes.size() ? key_bytes[key_at++] : -1;
}

// What ANSI mode sent to standard output.
inline std::string ansi_out;
inline void catch_ansi(const char* s, std::size_t n) {
    ansi_out.append(s, n);
}

// The screen as it would be shown: what the window held back is painted
// first, as before every frame and every wait for a key.
inline void show_screen() {
    editor::settle_window();
}

inline uint8_t cell_char(int col, int row) {
    show_screen();
    return test::char_at(col, row);
}
inline uint8_t cell_attr(int col, int row) {
    show_screen();
    return test::attr_at(col, row);
}
// A screen-memory row as its bytes, trailing blanks cut.
inline std::string row_text(int row) {
    show_screen();
    return test::row_text(row);
}
inline std::string text_at(int col, int row, int n) {
    show_screen();
    return test::text_at(col, row, n);
}

// Rows from..to of screen memory joined by "\n".
inline std::string rows_text(int from, int to) {
    std::string s;
    for (int r = from; r <= to; ++r)
        s += row_text(r) + "\n";
    return s;
}

inline std::string shadow_row(int row) {
    show_screen();
    std::string s;
    for (int c = 0; c < 80; ++c)
        s += char(term::shadow_at(uint16_t(row), uint16_t(c)));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The attribute bytes of monochrome classes.
constexpr uint8_t mono_normal = 0x07, mono_under = 0x01, mono_reverse = 0x70, mono_bright = 0x0F,
                  mono_bright_blink = 0x8F, mono_rev_blink = 0xF0;

inline editor::Ruler ruler(uint8_t left, uint8_t para, uint8_t right,
                           std::vector<uint8_t> tabs = {}) {
    editor::Ruler r{left, para, right, {}};
    unsigned n = 0;
    for (uint8_t t : tabs)
        r.tabs[n++] = t;
    r.tabs[n] = editor::ruler_tab_end;
    return r;
}

inline bool same_ruler(const editor::Ruler& a, const editor::Ruler& b) {
    if (a.left != b.left || a.para != b.para || a.right != b.right) return false;
    for (unsigned i = 0; i < sizeof a.tabs; ++i) {
        if (a.tabs[i] != b.tabs[i]) return false;
        if (a.tabs[i] == editor::ruler_tab_end) return true;
    }
    return true;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = core::Settings{};
        settings.audio_off = 1;
        settings.plain_chars = 1;
        settings.glyph_space = '.';
        settings.glyph_tab = '>';
        settings.glyph_return = '<';
        settings.glyph_end = '$';
        key_bytes.clear();
        key_at = 0;
        term::backend.kbd_source = scripted_key;
        term::key_state.pending_key = 0;
        for (unsigned i = 0; i < 80 * 25; ++i) {
            term::video_mem[i * 2] = ' ';
            term::video_mem[i * 2 + 1] = 0x07;
        }
        core::params = core::Params{};
        set_params(0, 126, 69, {});
        core::params.page_size = 10;
        core::params.form_size = 66;
        editor::win.page_mode = 1;
        editor::win.cur_page = 1;
        editor::win.cur_line = 1;
        editor::typing.want_col = 0;
        editor::typing.type_attr = 0;
        editor::render.full_redraw = 0;
        editor::render.ruler_hidden = 0;
        editor::render.ext_mode = 0;
        editor::render.ext_saved = 0;
        editor::render.page_marker_shown = 0;
        editor::status.fill_pct = 101;
        editor::status.marker_col = 255;
        editor::status.text_col = 255;
    }

    void TearDown() override {
        term::backend.kbd_source = nullptr;
        if (shadow_on) {
            term::free_shadow();
            term::ansi_flush();
            term::backend.ansi_sink = saved_sink;
        }
    }

    static void set_params(uint16_t left, uint16_t para, uint16_t right,
                           std::vector<uint8_t> tabs) {
        core::params.left_margin = left;
        core::params.para_begin = para;
        core::params.right_margin = right;
        unsigned n = 0;
        for (uint8_t t : tabs)
            core::params.tabs[n++] = t;
        core::params.tabs[n] = 0xFF;
    }

    // Loads the document (text-store bytes without the end byte) and builds
    // the view as the editor does at the start of an edit, the cursor at
    // cell `cursor` of the document.
    void open(const std::string& doc, unsigned cursor = 0) {
        textdoc::load(doc);
        if (want_ansi && !shadow_on) {
            settings.ansi_mode = 1;
            settings.mono = 1;
            term::tty_info.utf8 = 1;
            ASSERT_EQ(term::alloc_shadow(), 1);
            saved_sink = term::backend.ansi_sink;
            term::backend.ansi_sink = catch_ansi;
            ansi_out.clear();
            shadow_on = true;
        }
        marks[text::edit_pos] = textdoc::cell_pos(cursor);
        editor::reset_rulers();
        marks[text::line_pos] = marks[text::doc_start];
        marks[text::top_line] = marks[text::doc_start];
        marks[text::pen_line] = marks[text::doc_start];
        editor::work.pos = marks[text::edit_pos];
        editor::win.blank_rows = uint16_t(settings.win_bottom - settings.win_top);
        editor::layout_line(editor::lay_row, settings.win_bottom, 0);
        editor::paint_line(settings.win_bottom, 0);
        while (editor::cursor_col == editor::col_none)
            if (!editor::up_window()) {
                marks[text::edit_pos] = editor::work.pos;
                break;
            }
        // The editor draws the ruler rows next and then repaints the editing
        // line, which may run on over them.
        editor::draw_ruler();
        editor::render.ruler_hidden = 0;
        editor::layout_line(editor::lay_row, settings.win_bottom, 0);
        editor::paint_line(settings.win_bottom, 0);
    }

    // The window rows (win_top to the ruler scale) of screen memory.
    std::string window() const { return rows_text(settings.win_top, settings.win_bottom + 2); }

    // The line on the editing row as document characters (from line_pos to
    // the line end), for messages and checks.
    static std::string editing_line() {
        std::string s;
        const text::Pos kept = editor::work.pos;
        editor::work.pos = marks[text::line_pos];
        for (uint8_t c = text::get_char(editor::work); c != text::ch_lf;
             c = text::next_char(editor::work)) {
            s += char(c);
            if (c == text::ch_end) break;
        }
        editor::work.pos = kept;
        text::get_char(editor::work);
        return s;
    }

    // Sends the ANSI output caught so far to a terminal emulator.
    void feed(test::VtermScreen& vt) {
        term::ansi_flush();
        vt.feed(ansi_out);
        ansi_out.clear();
    }

    bool want_ansi = false;
    bool shadow_on = false;
    void (*saved_sink)(const char*, std::size_t) = nullptr;
};

// Documents: lines joined with hard returns ("\r\n" ends each paragraph).
inline std::string paragraphs(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

} // namespace wintest
