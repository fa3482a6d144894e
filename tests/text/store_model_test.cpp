// Random edits against a plain model: a sequence of cells and the cell index
// of every mark. After each step the store must read as the model and every
// mark must designate the model's cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/compaction.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "text/store_fixture.h"

using namespace store_test;
using text::Pos;

namespace {

struct Cell {
    uint8_t attr, ch; // attr: the attribute byte, 0 for none
    bool operator==(const Cell&) const = default;
};

std::string hex_cell(const Cell& c) {
    char s[32];
    std::snprintf(s, sizeof s, "{attr %02X, ch %02X}", c.attr, c.ch);
    return s;
}

// "" when the store reads as the model, else where and how they first differ.
std::string first_difference(const std::vector<Cell>& store, const std::vector<Cell>& model) {
    const auto at = std::mismatch(store.begin(), store.end(), model.begin(), model.end());
    if (at.first == store.end() && at.second == model.end()) return "";
    const std::size_t i = std::size_t(at.first - store.begin());
    return "cell " + std::to_string(i) + ": store " +
           (at.first == store.end() ? std::string("ends") : hex_cell(*at.first)) + ", model " +
           (at.second == model.end() ? std::string("ends") : hex_cell(*at.second));
}

int comp_key_after = -1;
bool key_given = false;
int comp_key() {
    if (comp_key_after < 0) return -1;
    if (comp_key_after-- > 0) return -1;
    key_given = true;
    return 'k';
}

// The store as cells from text_base up to the first 1Ah, with the position
// of each cell's first byte (the end byte's position last), read byte by byte.
// The free bytes of the chain: a refused insertion must have found none
// (one at most when an attribute byte went in before the character failed).
unsigned chain_free() {
    unsigned n = 0;
    for (Pos b = text::block_of(text::store.text_base); b; b = text::link_next(b))
        for (unsigned o = text::block_first; o <= text::block_last; ++o)
            if (text::byte_at(Pos(b + o)) == text::ch_free) ++n;
    return n;
}

struct Reading {
    std::vector<Cell> cells;
    std::vector<Pos> starts;
};

Reading read_store() {
    Reading r;
    Pos p = text::store.text_base;
    auto step = [&]() {
        Pos n = p;
        text::next_byte(n);
        bool moved = n != p;
        p = n;
        return moved;
    };
    for (;;) {
        uint8_t c = text::byte_at(p);
        if (c == 0) {
            if (!step()) break;
            continue;
        }
        r.starts.push_back(p);
        if (c == text::ch_end) break;
        Cell cell{0, c};
        if (c & text::attr_flag) {
            cell.attr = c;
            do {
                if (!step()) break;
            } while (text::byte_at(p) == 0);
            cell.ch = text::byte_at(p);
        }
        r.cells.push_back(cell);
        if (!step()) break;
    }
    return r;
}

// Cell index of each position, valid where stamp equals the reading's number.
uint32_t stamp[65536];
uint32_t index_of[65536];

} // namespace

TEST(StoreModel, RandomEditsKeepTextAndMarks) {
    ASSERT_TRUE(fresh_store(9000)); // about 12 blocks: the store fills up
    clear_screen_mem();
    term::backend.kbd_source = comp_key;
    editor::comp_poll_every = 1;

    std::vector<Cell> model = {{0, text::ch_lf}};
    int mark[text::mark_count];
    for (int& m : mark)
        m = 1; // every mark on the end byte after null_buf

    std::mt19937 rng(20240611);
    auto pick = [&](unsigned n) { return unsigned(rng() % n); };
    const uint8_t chars[] = {'a',
                             'b',
                             'x',
                             ' ',
                             text::ch_cr,
                             text::ch_lf,
                             text::ch_tab,
                             text::ch_format,
                             text::ch_hard_space,
                             '-'};
    unsigned failed_inserts = 0, compactions = 0, releases = 0;
    uint32_t reading = 0;
    Reading r = read_store();

    for (int step = 0; step < 40000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const unsigned n = unsigned(model.size()); // index n: the end byte
        const unsigned k = pick(n + 1);
        const uint8_t ch = chars[pick(sizeof chars)];
        const uint8_t attr = pick(3) == 0 ? uint8_t(0x80 | pick(128)) : 0;
        const unsigned op = pick(100);
        if (op < 45) {
            store_test::work.pos = r.starts[k];
            if (ui::report(text::insert_cell(store_test::work, attr, ch))) {
                model.insert(model.begin() + k, Cell{attr, ch});
                for (int& m : mark)
                    if (m >= int(k)) ++m;
            } else {
                ++failed_inserts;
                EXPECT_GT(text::store.blocks_used, text::store.blocks_max);
                EXPECT_LE(chain_free(), attr ? 1u : 0u) << "refused with free bytes in the chain";
            }
        } else if (op < 80) {
            store_test::work.pos = r.starts[k];
            text::delete_cell(store_test::work);
            if (k < n) {
                model.erase(model.begin() + k);
                for (int& m : mark)
                    if (m > int(k)) --m;
            }
        } else if (op < 90) {
            store_test::work.pos = r.starts[k];
            text::get_char(store_test::work);
            store_test::work.ch = ch;
            store_test::work.attr = attr;
            text::put_cell(store_test::work);
            if (k < n) {
                Reading after = read_store();
                Cell want{attr, ch};
                if (after.cells.size() > k && after.cells[k] == want)
                    model[k] = want;
                else { // only adding an attribute byte may fail, for want of room
                    EXPECT_EQ(model[k].attr, 0) << "cell " << k;
                    EXPECT_NE(attr, 0) << "cell " << k;
                    EXPECT_GT(text::store.blocks_used, text::store.blocks_max);
                }
            }
        } else if (op < 97) {
            uint16_t before = text::store.blocks_used;
            comp_key_after = pick(4) == 0 ? -1 : int(pick(3000));
            // Polls at every byte step, or runs of steps between them that
            // a pass may move at once.
            constexpr uint16_t poll_gaps[] = {1, 5, 64, 1024};
            editor::comp_poll_every = poll_gaps[pick(4)];
            key_given = false;
            uint16_t done = editor::comp_pass();
            EXPECT_EQ(done, key_given ? 0 : 1);
            if (!done) {
                EXPECT_EQ(term::key_state.pending_key, 'k');
                term::key_state.pending_key =
                    0; // the editor takes the key before its next idle pass
            }
            comp_key_after = -1;
            ++compactions;
            if (text::store.blocks_used < before) ++releases;
        } else {
            unsigned m = pick(text::mark_count);
            text::marks[m] = r.starts[k];
            mark[m] = int(k);
        }

        r = read_store();
        ASSERT_EQ(r.cells.size(), model.size());
        ASSERT_EQ(first_difference(r.cells, model), "");
        ++reading;
        for (size_t i = 0; i < r.starts.size(); ++i) {
            stamp[r.starts[i]] = reading;
            index_of[r.starts[i]] = uint32_t(i);
        }
        for (int m = 0; m < text::mark_count; ++m) {
            Pos p = text::marks[m];
            ASSERT_EQ(stamp[p], reading) << "mark " << m << " off any cell";
            ASSERT_EQ(int(index_of[p]), mark[m]) << "mark " << m;
        }
        if (step % 64 == 0) {
            ASSERT_EQ(check_chain(), "");
            // next_char and prev_char visit the same cells both ways.
            store_test::work.pos = r.starts[0];
            for (size_t i = 0; i < r.starts.size(); ++i) {
                ASSERT_EQ(store_test::work.pos, r.starts[i]) << "forward, cell " << i;
                text::next_char(store_test::work);
            }
            store_test::work.pos = r.starts.back();
            for (size_t i = r.starts.size(); i-- > 1;) {
                text::prev_char(store_test::work);
                ASSERT_EQ(store_test::work.pos, r.starts[i - 1]) << "back, cell " << i - 1;
            }
            // line_after from every cell: the cell after the first line end
            // from it, or the end byte when no line end comes first.
            for (size_t i = 0; i < r.starts.size(); ++i) {
                size_t j = i;
                while (j < model.size() && model[j].ch != text::ch_lf)
                    ++j;
                const size_t want = j < model.size() ? j + 1 : j;
                ASSERT_EQ(text::line_after(store_test::work, r.starts[i]), r.starts[want])
                    << "line after cell " << i;
                ASSERT_EQ(store_test::work.pos, r.starts[want]) << "line after cell " << i;
            }
        }
    }
    term::backend.kbd_source = nullptr;
    editor::comp_poll_every = 1024;
    // The walk reached the interesting states.
    EXPECT_GT(failed_inserts, 100u);
    EXPECT_GT(releases, 10u);
    EXPECT_GT(compactions, 1000u);
}
