// A monkey at the editing commands: seeded random keys go into the editor
// as in the plain monkey test, and now and then a whole command: a search or
// a replacement in either direction with a short pattern (and replacement)
// typed into its fields, a block key, the insert-auxiliary and read-input
// keys with a name, the change of names and the show-name key. The store is
// checked every few keys, a run that stops taking keys fails, and at the end
// the text is saved, loaded again and must read the same.
// QE_MONKEY_KEYS sets the number of keys (6,000 by default), QE_MONKEY_SEED
// the seed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/doccmds.h"
#include "app/hooks.h"
#include "app/menu.h"
#include "app/settings.h"
#include "commands/edit_loop.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/param_file.h"
#include "editor/cursor.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "support/store_check.h"
#include "support/textdoc.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "term/shadow.h"
#include "term/tty.h"
#include "text/store.h"

namespace {

namespace fs = std::filesystem;
using text::Pos;

// Key codes (extended keys with bit 7 set, as the keyboard layer gives them).
constexpr uint8_t k_f7 = 0xC1, k_f8 = 0xC2, k_shift_f7 = 0xDA, k_shift_f8 = 0xDB, k_alt_c = 0xAE,
                  k_alt_m = 0xB2, k_ctrl_f7 = 0xE4, k_ctrl_f9 = 0xE6, k_alt_i = 0x97,
                  k_ctrl_f10 = 0xE7, k_alt_r = 0x93, k_alt_n = 0xB1, k_alt_s = 0x9F, k_esc = 0x1B,
                  k_del = 0xD3, k_alt_q = 0x90;
// Keys that move or delete, for the stretches between commands.
constexpr uint8_t plain_keys[] = {0xC8, 0xD0, 0xCB, 0xCD, 0xF3, 0xF4, 0xC7, 0xBE, 0xC9, 0xD1,
                                  0xF5, 0xD3, 0x08, 0x14, 0xD6, 0x19, 0xC4, 0xD2, 0xBF, 0xC0};
constexpr uint8_t search_keys[] = {k_f7, k_f8, 0x0C, 0x0A, k_shift_f7, k_shift_f8};
constexpr uint8_t block_keys[] = {k_alt_c, k_alt_m, 0x03, k_ctrl_f7, k_ctrl_f9};
constexpr char pattern_chars[] = "ab \re";

struct Keys {
    uint64_t seed = 1;
    long left = 0;
    long taken = 0;
    std::deque<int> q; // DOS bytes, -1 for an empty poll
    std::string fault;
    bool quitting = false;

    uint32_t rnd() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33);
    }
    void key(uint8_t code) {
        if (code & 0x80) {
            q.push_back(0);
            q.push_back(code & 0x7F);
        } else {
            q.push_back(code);
        }
    }
    void text(const std::string& s) {
        for (char c : s)
            key(uint8_t(c));
    }
    std::string short_text(uint32_t most) {
        std::string s;
        for (uint32_t n = rnd() % (most + 1); n > 0; --n)
            s += pattern_chars[rnd() % (sizeof pattern_chars - 1)];
        return s;
    }
    // A field: emptied (Del at its end), a short text, its ending key; now
    // and then Escape instead.
    void field(uint8_t ending, uint32_t most) {
        key(k_del);
        text(short_text(most));
        key(rnd() % 20 == 0 ? k_esc : ending);
    }
    void command() {
        switch (rnd() % 8) {
        case 0:
        case 1:
        case 2: {
            const uint8_t k = search_keys[rnd() % sizeof search_keys];
            key(k);
            field(k, 3);
            if (k == k_shift_f7 || k == k_shift_f8) field(k, 3);
            break;
        }
        case 3:
        case 4: key(block_keys[rnd() % sizeof block_keys]); break;
        case 5:
            key(rnd() % 2 ? k_alt_i : k_ctrl_f10);
            break; // a missing auxiliary document asks for a name: the keys that follow answer
        case 6:
            key(k_alt_r);
            key(k_del);
            text(rnd() % 2 ? "PART.DOC\r" : "NONE.DOC\r");
            key(k_esc);
            break;
        default:
            if (rnd() % 2) {
                key(k_alt_n);
                text("\r\r\r");
            } else {
                key(k_alt_s);
            }
        }
    }
    void refill() {
        if (left > 0) {
            --left;
            ++taken;
            const uint32_t r = rnd() % 100;
            if (r < 8)
                command();
            else if (r < 25)
                key(plain_keys[rnd() % sizeof plain_keys]);
            else if (r == 25)
                key(k_esc);
            else if (r < 32)
                key('\r');
            else
                text(short_text(2) + char('a' + rnd() % 26));
            return;
        }
        // Used up: leave any dialogue and quit the edit without saving.
        quitting = true;
        for (int k : {int(k_esc), int(k_esc), 0, k_alt_q & 0x7F, int('y')})
            q.push_back(k);
        q.push_back(-1);
    }
};
Keys keys_in;

int next_byte() {
    if (keys_in.q.empty()) {
        if (keys_in.taken % 50 == 0 && keys_in.fault.empty()) {
            const std::string f = test::store_fault();
            if (!f.empty()) keys_in.fault = f + " after key " + std::to_string(keys_in.taken);
        }
        keys_in.refill();
    }
    const int b = keys_in.q.front();
    keys_in.q.pop_front();
    return b;
}

void out_of_time(int) {
    char msg[80];
    const int n =
        std::snprintf(msg, sizeof msg, "monkey: no progress, stuck near key %ld\n", keys_in.taken);
    (void)!write(2, msg, size_t(n));
    std::abort();
}

void ignore_output(const char*, std::size_t) {}

void run(bool ansi, long count) {
    const fs::path home = fs::current_path();
    char tmpl[] = "/tmp/qe-monkey-cmd-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::copy(fs::path(QE_SOURCE_DIR) / "sample", dir);
    std::ofstream(dir / "PART.DOC", std::ios::binary) << "ab\r\nin \x88"
                                                         "b e\r\n";
    fs::current_path(dir);
    platform::dos_reset_drives();

    core::settings = core::Settings{};
    core::params = core::Params{};
    app::set_window_top(0);
    core::settings.audio_off = 1;
    platform::near_heap_init();
    text::store.text_buf = 0;
    if (ansi) {
        core::settings.ansi_mode = 1;
        term::tty_info.utf8 = 1;
        ASSERT_EQ(term::alloc_shadow(), 1);
        core::settings.shadow_made = 1;
        term::backend.ansi_sink = ignore_output;
    }
    docs::set_glyphs();
    text::set_buf();
    text::null_buf();
    app::install_hooks();

    keys_in = Keys{};
    const char* seed = std::getenv("QE_MONKEY_SEED");
    keys_in.seed = seed && *seed ? std::strtoull(seed, nullptr, 10) : 14;
    keys_in.left = count;
    term::backend.kbd_source = next_byte;
    term::key_state.pending_key = 0;
    signal(SIGALRM, out_of_time);
    alarm(120);

    core::set_field(core::settings.doc_name, sizeof core::settings.doc_name, "LETTER.DOC");
    ASSERT_EQ(app::edit_doc(1), 0);
    core::settings.in_doc = 1;
    uint16_t again = 0;
    for (long rounds = 0; !keys_in.quitting || again; ++rounds) {
        ASSERT_LT(rounds, count + 100) << "the editor keeps ending without taking keys";
        again = commands::run_editor(again);
    }
    alarm(0);
    term::backend.kbd_source = nullptr;
    if (ansi) {
        term::ansi_flush();
        term::free_shadow();
        core::settings.shadow_made = 0;
        term::backend.ansi_sink = nullptr;
    }
    EXPECT_EQ(keys_in.fault, "");
    EXPECT_EQ(test::store_fault(), "");

    const std::string before = textdoc::text();
    editor::work.pos = text::store.text_base;
    ASSERT_EQ(docs::write_doc("AFTER.DOC", editor::work.pos, docs::to_end), 1);
    text::set_buf();
    text::null_buf();
    editor::work.pos = text::marks[text::doc_start];
    ASSERT_EQ(docs::read_doc("AFTER.DOC"), 1);
    docs::set_doc_start();
    EXPECT_EQ(docs::del_extra_nl(), 0);
    EXPECT_EQ(textdoc::text(), before);
    std::printf("monkey: %ld keys, %zu bytes of text\n", keys_in.taken, before.size());

    fs::current_path(home);
    fs::remove_all(dir);
}

long key_count() {
    const char* v = std::getenv("QE_MONKEY_KEYS");
    return v && *v ? std::strtol(v, nullptr, 10) : 6000;
}

TEST(MonkeyCommands, SearchReplaceAndBlockKeysKeepTheStoreSound) {
    run(false, key_count());
}

TEST(MonkeyCommands, TheSameInAnsiMode) {
    run(true, key_count() / 3);
}

} // namespace
