// A monkey at the keyboard: seeded random keys (text and every key of the
// binding table, with now and then a pause long enough for the idle work)
// go into the editor editing a document. The text store is checked while
// the keys arrive, and at the end the text is saved and loaded again and
// must read the same. QE_MONKEY_KEYS sets the number of keys (20,000 by
// default), QE_MONKEY_SEED the seed; QE_MONKEY_RULERS=0 keeps the format-line
// marker out of the keys, and with it the ruler lines.
//
// Two more monkeys type in bursts with random gaps between them, long enough
// now and then for a repaint or a compaction pass to begin and be cut short:
// one types only keys whose effect on the text a model can follow (text,
// Left, Right, Backspace, Del) and compares the store and the cursor with
// the model after every burst; the other sends one random key stream twice,
// in bursts and key by key (no key is ever waiting when the program looks
// ahead), and requires the same document and the same final screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/doccmds.h"
#include "app/hooks.h"
#include "app/menu.h"
#include "app/settings.h"
#include "commands/edit_loop.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/param_file.h"
#include "editor/window.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "support/store_check.h"
#include "support/textdoc.h"
#include "support/vterm_screen.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/shadow.h"
#include "term/tty.h"
#include "term/video.h"
#include "text/store.h"

namespace {

namespace fs = std::filesystem;
using text::Pos;

// Every key code of the editor's binding table.
constexpr uint8_t bound[] = {
    0xC8, 0x18, 0xD0, 0x1A, 0xCB, 0x13, 0xCD, 0x04, 0x01, 0xBB, 0xF3, 0x06, 0xBC, 0xF4, 0xC7,
    0xBD, 0xBE, 0xC9, 0xD1, 0xF5, 0xF7, 0xD3, 0x07, 0x14, 0xD4, 0xD6, 0x19, 0xA0, 0x08, 0xC4,
    0x15, 0xC3, 0x10, 0xD2, 0x16, 0xDD, 0xF0, 0xC1, 0x0A, 0xC2, 0x0C, 0xDA, 0xDB, 0xAE, 0x03,
    0xE6, 0xB2, 0xE4, 0x97, 0xE7, 0xB1, 0x0E, 0xE5, 0x9F, 0x93, 0xE3, 0x1B, 0xCF, 0x05, 0xF1,
    0xAD, 0x91, 0x90, 0x11, 0xA3, 0x12, 0xF8, 0xE8, 0x02, 0xBF, 0xF9, 0xE9, 0x1F, 0xC0, 0xFA,
    0xEA, 0xFB, 0xEB, 0xFC, 0xEC, 0xFD, 0xED, 0xFE, 0xEE, 0xFF, 0xEF};

// In the queue: the gap after a burst, sized when it is reached.
constexpr int sized_gap = -2;

struct Monkey {
    uint64_t state = 1;
    long keys_left = 0;
    long keys_sent = 0;
    long check_every = 1000;
    std::vector<int> queue;
    size_t at = 0;
    long hatch_rounds = 0;
    std::string failure;
    bool rulers = true; // the format-line marker may be typed (ruler lines arise)

    // The burst monkeys.
    bool bursts = false;     // keys come in bursts with random gaps between them
    bool modelled = false;   // only the keys of the typed-text model
    bool key_by_key = false; // a look-ahead never sees a key: each is read alone
    bool no_help = false;    // no help keys (ANSI help drops keys typed ahead)
    std::string model;       // the text typed, without soft line ends
    size_t model_cursor = 0;
    bool check_owed = false; // a burst was typed and not yet compared
    long model_checks = 0;
    bool settled = false; // the keys are used up and the program has settled

    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return uint32_t(state >> 11);
    }
    void push_key(uint8_t code) {
        if (code >= 0x80) {
            queue.push_back(0);
            queue.push_back(code & 0x7F);
        } else {
            queue.push_back(code);
        }
    }
    // Text keys: printable characters (no drive, path or @ characters, so
    // that names typed into a save question stay in the working directory),
    // Return, Tab, hard space and the format marker.
    uint8_t text_key() {
        const uint32_t r = next() % 100;
        if (r < 6) return '\r';
        if (r < 8) return '\t';
        if (r == 8) return 0x1D;
        if (r == 9) return rulers ? 0x0B : 'x';
        if (r < 30) return ' ';
        for (;;) {
            const uint8_t c = uint8_t(0x21 + next() % 0x5E);
            if (c != ':' && c != '\\' && c != '/' && c != '@') return c;
        }
    }
    // A key of the typed-text model, and its effect on the model. A long
    // text gets more deletions, so the document stays small.
    uint8_t model_key() {
        const bool big = model.size() > 1500;
        const uint32_t r = next() % 100;
        uint8_t k;
        if (r < (big ? 40u : 8u))
            k = 0x08; // Backspace
        else if (r < (big ? 50u : 14u))
            k = 0xD3; // Del
        else if (r < (big ? 55u : 22u))
            k = 0xCB; // Left
        else if (r < (big ? 60u : 30u))
            k = 0xCD; // Right
        else
            k = text_key();
        if (k == 0x0B) k = 'x'; // no format lines: their letters may become rulers
        switch (k) {
        case 0x08:
            if (model_cursor) model.erase(--model_cursor, 1);
            break;
        case 0xD3:
            if (model_cursor < model.size()) model.erase(model_cursor, 1);
            break;
        case 0xCB:
            if (model_cursor) --model_cursor;
            break;
        case 0xCD:
            if (model_cursor < model.size()) ++model_cursor;
            break;
        default: model.insert(model_cursor++, 1, char(k)); break;
        }
        return k;
    }
    uint8_t any_key() {
        if (next() % 1000 < 700) return text_key();
        uint8_t k = bound[next() % sizeof bound];
        if (!rulers && (k == 0xC3 || k == 0x10)) k = 0xC8; // F9, Ctrl-P: Up instead
        if (no_help && (k == 0xA3 || k == 0x12)) k = 0xCD; // Alt-H, Ctrl-R: Right
        return k;
    }
    // One burst of one to eight keys, then a gap: mostly short, sometimes as
    // long as the idle count, sometimes longer than a compaction pass. A
    // walk to the end ends its burst (Escape typed ahead would stop it).
    void refill_burst() {
        const uint32_t n = 1 + next() % 8;
        for (uint32_t i = 0; i < n && keys_left > 0; ++i) {
            --keys_left;
            ++keys_sent;
            const uint8_t k = modelled ? model_key() : any_key();
            push_key(k);
            if (k == 0xF5) break;
        }
        queue.push_back(sized_gap);
        check_owed = true;
    }
    // The gap after a burst, sized when the program reaches it: mostly
    // short, sometimes longer than a compaction pass, and often ending
    // within two polls of the moment the idle work begins, so that the turn
    // that reads the next key also starts the idle work that looks ahead.
    void size_gap() {
        const uint32_t r = next() % 10;
        uint32_t gap;
        if (r < 3)
            gap = next() % 20;
        else if (r < 5)
            gap = next() % 1000;
        else if (r < 6)
            gap = next() % 14000;
        else
            gap = uint32_t(std::max(0, int(editor::typing.idle_count) + int(next() % 5) - 2));
        // At least one empty poll, so that every burst is compared.
        if (gap == 0) gap = 1;
        queue.erase(queue.begin() + long(at));
        queue.insert(queue.begin() + long(at), gap, -1);
    }
    void refill() {
        queue.clear();
        at = 0;
        if (bursts && keys_left > 0) {
            refill_burst();
            return;
        }
        if (bursts && !settled) {
            // Time for every repaint and compaction to finish, then the
            // final screen is taken (see monkey_key).
            settled = true;
            queue.assign(40000, -1);
            check_owed = true;
            return;
        }
        if (keys_left > 0) {
            --keys_left;
            ++keys_sent;
            const uint32_t r = next() % 1000;
            if (r == 0) {
                // A pause: the idle work (attribute prompt, compaction) runs.
                const int n = int(next() % 12000);
                for (int i = 0; i < n; ++i)
                    queue.push_back(-1);
            } else if (r < 700) {
                push_key(text_key());
            } else {
                uint8_t k = bound[next() % sizeof bound];
                if (!rulers && (k == 0xC3 || k == 0x10)) k = 0xC8; // F9, Ctrl-P: Up instead
                push_key(k);
            }
            return;
        }
        // The keys are used up: leave whatever waits, then quit the edit.
        if (++hatch_rounds > 20000) {
            std::fprintf(stderr, "monkey: the editor does not let go after %ld keys\n", keys_sent);
            std::abort();
        }
        for (int k : {0x1B, 0x1B, 0x1B, 0, 0x10, int('y')})
            queue.push_back(k);
        queue.push_back(-1);
    }
};
Monkey monkey;

// The document's characters from doc_start to the end byte without soft
// line ends, free and attribute bytes, and how many of them lie before the
// cursor (npos when the cursor is not in the document).
std::string store_chars(size_t& cursor) {
    std::string t;
    cursor = std::string::npos;
    Pos p = text::marks[text::doc_start];
    for (unsigned i = 0; i < 0x10000; ++i) {
        if (p == text::marks[text::edit_pos]) cursor = t.size();
        const uint8_t b = text::byte_at(p);
        if (b == text::ch_end) break;
        if (b != text::ch_free && !(b & 0x80) && b != text::ch_lf) t += char(b);
        Pos q = p;
        text::next_byte(q);
        if (q == p) break;
        p = q;
    }
    return t;
}

// The store against the model; a message naming the first difference.
std::string compare_with_model() {
    size_t cursor;
    const std::string t = store_chars(cursor);
    const std::string& m = monkey.model;
    if (t == m && cursor == monkey.model_cursor) return "";
    const size_t at =
        size_t(std::mismatch(t.begin(), t.end(), m.begin(), m.end()).first - t.begin());
    const size_t from = at > 20 ? at - 20 : 0;
    auto shown = [](const std::string& x) {
        std::string o;
        for (char c : x)
            o += c == '\r' ? std::string("\\r") : std::string(1, c);
        return o;
    };
    return "after key " + std::to_string(monkey.keys_sent) + " (check " +
           std::to_string(monkey.model_checks) + "): store \"" + shown(t.substr(from, 40)) +
           "\" cursor " + std::to_string(cursor) + ", typed \"" + shown(m.substr(from, 40)) +
           "\" cursor " + std::to_string(monkey.model_cursor) + ", first difference at " +
           std::to_string(at);
}

// The burst run keeps a print of the document and the cursor after every
// burst; the key-by-key run must have the same print at the same burst.
std::vector<uint64_t> burst_prints;
std::string compare_prints() {
    size_t cursor;
    const std::string chars = store_chars(cursor);
    uint64_t h = 1469598103934665603u;
    for (char c : textdoc::text())
        h = (h ^ uint8_t(c)) * 1099511628211u;
    h = (h ^ cursor) * 1099511628211u;
    const size_t n = size_t(monkey.model_checks);
    if (!monkey.key_by_key) {
        burst_prints.push_back(h);
        return "";
    }
    if (n > burst_prints.size() || burst_prints[n - 1] == h) return "";
    return "the document or the cursor differs from the burst run after key " +
           std::to_string(monkey.keys_sent) + " (burst " + std::to_string(n) + ")";
}

// The final screen of a burst monkey: rows 0-24 with attributes (console)
// or what a terminal emulator shows of the program's output (ANSI).
std::string final_screen;
test::VtermScreen* emulated = nullptr;
void to_emulator(const char* s, std::size_t n) {
    if (emulated) emulated->feed(std::string_view(s, n));
}
void take_final_screen() {
    if (!emulated) {
        final_screen.assign(reinterpret_cast<const char*>(term::video_mem), 25 * 80 * 2);
        final_screen += " cursor " + std::to_string(term::video.cursor_col) + "," +
                        std::to_string(term::video.cursor_row);
        return;
    }
    term::ansi_flush();
    final_screen = emulated->dump() + " cursor " + std::to_string(emulated->cursor_col()) + "," +
                   std::to_string(emulated->cursor_row());
}

// A hang shows as keys that stop being taken: every 10 s the watchdog checks
// that the count moved on, and otherwise ends the test with the key number.
volatile long watched_keys = -1;
void watchdog(int) {
    if (monkey.keys_sent == watched_keys && !monkey.hatch_rounds) {
        char msg[96];
        const int n = std::snprintf(msg, sizeof msg, "monkey: hung at key %ld\n", monkey.keys_sent);
        (void)!write(2, msg, size_t(n));
        // The text as it stood, for a case to reproduce: monkey-hang.bin in the
        // working directory, which is kept.
        const int fd = open("monkey-hang.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Pos p = text::store.text_base;
        long written = 0;
        for (unsigned i = 0; fd >= 0 && i < 0x10000; ++i) {
            const uint8_t b = text::byte_at(p);
            if (p == text::marks[text::line_pos]) {
                const int m =
                    std::snprintf(msg, sizeof msg, "monkey: editing line at byte %ld\n", written);
                (void)!write(2, msg, size_t(m));
            }
            if (b != text::ch_free) written += write(fd, &b, 1) == 1;
            if (b == text::ch_end) break;
            Pos q = p;
            text::next_byte(q);
            if (q == p) break;
            p = q;
        }
        if (fd >= 0) close(fd);
        std::abort();
    }
    watched_keys = monkey.keys_sent;
    alarm(10);
}

int monkey_key() {
    // Key by key: a look-ahead finds nothing, only a waiting reader gets keys.
    if (monkey.key_by_key && term::key_state.kbd_peek) return -1;
    while (monkey.at < monkey.queue.size() && monkey.queue[monkey.at] == sized_gap)
        monkey.size_gap();
    if (monkey.bursts && monkey.settled && monkey.at >= monkey.queue.size() &&
        !monkey.hatch_rounds && final_screen.empty())
        take_final_screen();
    const bool gap_begins =
        monkey.at < monkey.queue.size() && monkey.queue[monkey.at] < 0 && monkey.check_owed;
    // A look-ahead sees the gap but leaves its first poll to the waiting reader.
    if (gap_begins && term::key_state.kbd_peek) return -1;
    if (gap_begins && !term::key_state.pending_key) {
        // The first waiting poll after a burst: every key of it has been handled.
        monkey.check_owed = false;
        ++monkey.model_checks;
        if (monkey.failure.empty())
            monkey.failure = monkey.modelled ? compare_with_model() : compare_prints();
    }
    if (monkey.at >= monkey.queue.size()) {
        if (monkey.keys_sent % monkey.check_every == 0 && monkey.failure.empty()) {
            std::string f = test::store_fault();
            if (!f.empty()) monkey.failure = f + " after key " + std::to_string(monkey.keys_sent);
        }
        monkey.refill();
    }
    return monkey.queue[monkey.at++];
}

long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

void discard(const char*, std::size_t) {}

enum class Style {
    random,     // the first monkey: one key at a time, now and then a pause
    modelled,   // bursts of modelled keys, compared with the model
    bursts,     // bursts of random keys
    key_by_key, // the same keys, each read alone
};

// What a run leaves: the document and the final screen (burst styles).
struct MonkeyRun {
    std::string text;
    std::string screen;
};

// keys random keys into the editor in console or ANSI mode.
void run_monkey(bool ansi, long keys, Style style = Style::random, MonkeyRun* out = nullptr) {
    char tmpl[] = "/tmp/qe-monkey-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const fs::path old_dir = fs::current_path();
    fs::copy(fs::path(QE_SOURCE_DIR) / "sample", dir);
    fs::current_path(dir);
    platform::dos_reset_drives();

    const bool burst_style = style != Style::random;
    test::VtermScreen vt;
    final_screen.clear();
    core::settings = core::Settings{};
    app::set_window_top(0);
    core::settings.audio_off = 1;
    core::params = core::Params{};
    platform::near_heap_init();
    text::store.text_buf = 0; // the heap was made again
    if (ansi) {
        core::settings.ansi_mode = 1;
        term::tty_info.utf8 = 1;
        ASSERT_EQ(term::alloc_shadow(), 1);
        core::settings.shadow_made = 1;
        term::backend.ansi_sink = discard;
        if (burst_style) {
            emulated = &vt;
            term::backend.ansi_sink = to_emulator;
        }
    }
    docs::set_glyphs();
    text::set_buf();
    text::null_buf();
    app::install_hooks();

    monkey = Monkey{};
    monkey.keys_left = keys;
    monkey.state = uint64_t(env_number("QE_MONKEY_SEED", 20261220)) | 1;
    monkey.rulers = env_number("QE_MONKEY_RULERS", 1) != 0;
    monkey.bursts = burst_style;
    monkey.modelled = style == Style::modelled;
    monkey.key_by_key = style == Style::key_by_key;
    monkey.no_help = burst_style;
    term::backend.kbd_source = monkey_key;
    term::key_state.pending_key = 0;
    signal(SIGALRM, watchdog);
    alarm(10);

    if (monkey.modelled) {
        // A new document: the model starts from nothing.
        core::set_field(core::settings.doc_name, sizeof core::settings.doc_name, "MODEL.DOC");
    } else {
        core::set_field(core::settings.doc_name, sizeof core::settings.doc_name, "LETTER.DOC");
        ASSERT_EQ(app::edit_doc(1), 0);
    }
    core::settings.in_doc = 1;
    uint16_t again = 0;
    // An edit that ends (End, Escape, Alt-Q ...) is begun again until the keys
    // are used up; then the quitting keys must end it.
    while (!monkey.hatch_rounds)
        again = commands::run_editor(again);
    alarm(0);
    term::backend.kbd_source = nullptr;
    if (ansi) {
        term::ansi_flush();
        term::free_shadow();
        core::settings.shadow_made = 0;
        term::backend.ansi_sink = nullptr;
        emulated = nullptr;
    }
    EXPECT_EQ(monkey.failure, "");
    EXPECT_EQ(test::store_fault(), "");
    if (burst_style) {
        EXPECT_FALSE(final_screen.empty()) << "the keys ran out before the end";
    }

    // Saving and loading again gives back the text in the store.
    const std::string before = textdoc::text();
    editor::work.pos = text::store.text_base;
    ASSERT_EQ(docs::write_doc("MONKEY.DOC", editor::work.pos, docs::to_end), 1);
    text::set_buf();
    text::null_buf();
    editor::work.pos = text::marks[text::doc_start];
    ASSERT_EQ(docs::read_doc("MONKEY.DOC"), 1);
    docs::set_doc_start();
    EXPECT_EQ(docs::del_extra_nl(), 0);
    const std::string after = textdoc::text();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after, before)
        << "first difference at byte "
        << std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
               before.begin();
    std::printf("monkey: %ld keys, %ld compared bursts, %zu bytes of text\n", monkey.keys_sent,
                monkey.model_checks, before.size());
    if (out) *out = MonkeyRun{before, final_screen};

    fs::current_path(old_dir);
    fs::remove_all(dir);
}

TEST(Monkey, RandomKeysKeepTheStoreSoundAndTheTextSavable) {
    run_monkey(false, env_number("QE_MONKEY_KEYS", 20000));
}

// ANSI mode paints through the shadow and redraws the window while idle.
TEST(Monkey, RandomKeysInAnsiMode) {
    run_monkey(true, env_number("QE_MONKEY_KEYS", 20000) / 4);
}

} // namespace

namespace {

// The typed-text model: after every burst the store holds what was typed,
// and the cursor stands where the typing left it.
TEST(Monkey, TypedTextMatchesTheStoreAfterEveryBurst) {
    run_monkey(false, env_number("QE_MONKEY_KEYS", 20000), Style::modelled);
}
TEST(Monkey, TypedTextMatchesTheStoreAfterEveryBurstInAnsiMode) {
    run_monkey(true, env_number("QE_MONKEY_KEYS", 20000), Style::modelled);
}

// The first row where two final screens differ (rows are lines of the
// emulator's dump, or 160 bytes of screen memory).
::testing::AssertionResult same_screen(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    const bool dump = a.find('\n') != std::string::npos;
    std::vector<std::string> ra, rb;
    for (const std::string* s : {&a, &b}) {
        std::vector<std::string>& rows = s == &a ? ra : rb;
        if (dump) {
            size_t from = 0;
            for (size_t nl; (nl = s->find('\n', from)) != std::string::npos; from = nl + 1)
                rows.push_back(s->substr(from, nl - from));
            rows.push_back(s->substr(from));
        } else {
            for (size_t at = 0; at < s->size(); at += 160) {
                std::string row;
                for (size_t i = at; i < at + 160 && i < s->size(); i += 2)
                    row += (*s)[i];
                row += " | attributes ";
                for (size_t i = at + 1; i < at + 160 && i < s->size(); i += 2) {
                    row += "0123456789ABCDEF"[uint8_t((*s)[i]) >> 4];
                    row += "0123456789ABCDEF"[uint8_t((*s)[i]) & 15];
                }
                rows.push_back(row);
            }
        }
    }
    ::testing::AssertionResult failed = ::testing::AssertionFailure();
    for (size_t r = 0; r < ra.size() || r < rb.size(); ++r) {
        const std::string x = r < ra.size() ? ra[r] : "", y = r < rb.size() ? rb[r] : "";
        if (x != y)
            failed << "row " << r << " differs:\n  bursts      \"" << x << "\"\n  key by key  \""
                   << y << "\"\n";
    }
    return failed;
}

// The fill gauge (columns 35-38 of row 0) shows how much of the store is in
// use, which depends on when idle compaction ran, not on what was typed:
// the two runs' final screens are compared without it.
std::string without_gauge(std::string screen) {
    const bool dump = screen.find('\n') != std::string::npos;
    for (size_t col = 35; col < 39; ++col) {
        const size_t at = dump ? col : 2 * col;
        if (at < screen.size() && screen[at] != '\n') screen[at] = '#';
    }
    return screen;
}

// One key stream typed ahead in bursts and typed key by key.
void bursts_and_key_by_key(bool ansi) {
    const long keys = env_number("QE_MONKEY_KEYS", 20000) / (ansi ? 4 : 2);
    MonkeyRun burst, single;
    burst_prints.clear();
    // The burst run goes in a child process, so that both runs start from the
    // same program state: what one run leaves in the program-wide records
    // that a run does not set up afresh must not reach the other.
    char path[] = "/tmp/qe-monkey-bursts-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        run_monkey(ansi, keys, Style::bursts, &burst);
        std::string out;
        auto put = [&](const void* p, size_t n) {
            const uint64_t len = n;
            out.append(reinterpret_cast<const char*>(&len), sizeof len);
            out.append(static_cast<const char*>(p), n);
        };
        put(burst_prints.data(), burst_prints.size() * sizeof(uint64_t));
        put(burst.text.data(), burst.text.size());
        put(burst.screen.data(), burst.screen.size());
        const bool written = write(fd, out.data(), out.size()) == ssize_t(out.size());
        std::fflush(stdout);
        _exit(written && !::testing::Test::HasFailure() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the burst run failed";
    {
        std::ifstream in(path, std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        size_t at = 0;
        auto get = [&]() {
            uint64_t len = 0;
            if (at + sizeof len <= all.size()) std::memcpy(&len, all.data() + at, sizeof len);
            at += sizeof len;
            std::string part = all.substr(std::min(at, all.size()), size_t(len));
            at += size_t(len);
            return part;
        };
        const std::string prints = get();
        burst_prints.resize(prints.size() / sizeof(uint64_t));
        std::memcpy(burst_prints.data(), prints.data(), burst_prints.size() * sizeof(uint64_t));
        burst.text = get();
        burst.screen = get();
        ASSERT_LE(at, all.size()) << "the burst run's record is short";
    }
    unlink(path);
    run_monkey(ansi, keys, Style::key_by_key, &single);
    const std::string& a = burst.text;
    const std::string& b = single.text;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "first difference at byte "
                        << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    EXPECT_TRUE(same_screen(without_gauge(burst.screen), without_gauge(single.screen)));
}
TEST(Monkey, BurstsAndKeyByKeyGiveTheSameDocumentAndScreen) {
    bursts_and_key_by_key(false);
}
TEST(Monkey, BurstsAndKeyByKeyGiveTheSameDocumentAndScreenInAnsiMode) {
    bursts_and_key_by_key(true);
}

} // namespace
