// Random changes of every kind, undos and redos against a plain model: the
// chain's non-free bytes as a vector, changed by the test itself as each
// operation says it changes the text, and the states before each step kept
// for the undos. After every operation the store must read as the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "commands/search.h"
#include "editor/compaction.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "text/history.h"
#include "text/store_fixture.h"

using text::Pos;

namespace {

using Bytes = std::vector<uint8_t>;

// The chain read byte by byte: its non-free bytes (end bytes and what lies
// behind them included) and where each one is.
struct Chain {
    Bytes bytes;
    std::vector<Pos> at;
    // Cells up to the first end byte: the byte index of each cell's first
    // byte; the end byte's cell last.
    std::vector<uint32_t> cells;
};

Chain read_chain() {
    Chain c;
    for (Pos b : store_test::chain())
        for (unsigned o = text::block_first; o <= text::block_last; ++o) {
            const uint8_t x = platform::data_seg[b + o];
            if (!x) continue;
            c.bytes.push_back(x);
            c.at.push_back(Pos(b + o));
        }
    for (uint32_t i = 0; i < c.bytes.size(); ++i) {
        c.cells.push_back(i);
        if (c.bytes[i] == text::ch_end) break;
        if (c.bytes[i] & text::attr_flag) ++i;
    }
    return c;
}

// The byte index of the byte a position designates (free bytes before a
// byte belong to it).
uint32_t index_of(const Chain& c, Pos p) {
    Pos q = p;
    while (platform::data_seg[q] == text::ch_free) {
        Pos n = q;
        text::next_byte(n);
        if (n == q) return uint32_t(c.bytes.size());
        q = n;
    }
    for (uint32_t i = 0; i < c.at.size(); ++i)
        if (c.at[i] == q) return i;
    return uint32_t(c.bytes.size());
}

std::string show(const Bytes& b) {
    std::string s;
    for (uint8_t x : b) {
        char t[8];
        if (x >= 0x20 && x < 0x7F)
            s += char(x);
        else {
            std::snprintf(t, sizeof t, "<%02X>", x);
            s += t;
        }
    }
    return s;
}

// The model's replace all: the occurrences from cell `from` on, left to
// right, soft line ends inside one stepped over and kept; each replacement
// goes where its occurrence's last character was followed.
void model_replace_all(std::vector<std::pair<uint8_t, uint8_t>>& cells, size_t from,
                       const std::string& pat, const std::string& repl) {
    auto match = [&](size_t i, std::vector<size_t>& idx) {
        idx.clear();
        for (size_t j = i; idx.size() < pat.size(); ++j) {
            if (j >= cells.size() || cells[j].second == text::ch_end) return false;
            if (cells[j].second == text::ch_lf) continue;
            if (cells[j].second != uint8_t(pat[idx.size()])) return false;
            idx.push_back(j);
        }
        return true;
    };
    std::vector<size_t> idx;
    for (size_t i = from; i < cells.size() && cells[i].second != text::ch_end;) {
        if (cells[i].second == text::ch_lf || !match(i, idx)) {
            ++i;
            continue;
        }
        for (size_t n = idx.size(); n-- > 0;)
            cells.erase(cells.begin() + std::ptrdiff_t(idx[n]));
        const size_t ins = idx.back() + 1 - idx.size();
        for (size_t r = 0; r < repl.size(); ++r)
            cells.insert(cells.begin() + std::ptrdiff_t(ins + r), {0, uint8_t(repl[r])});
        i = ins + repl.size();
    }
}

std::vector<std::pair<uint8_t, uint8_t>> cells_of(const Chain& c) {
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (size_t k = 0; k + 1 < c.cells.size(); ++k) {
        const uint32_t b = c.cells[k];
        if (c.bytes[b] & text::attr_flag)
            out.push_back({c.bytes[b], c.bytes[b + 1]});
        else
            out.push_back({0, c.bytes[b]});
    }
    out.push_back({0, text::ch_end});
    return out;
}

// The cells back as bytes, followed by what the chain holds behind the
// first end byte.
Bytes bytes_of(const std::vector<std::pair<uint8_t, uint8_t>>& cells, const Chain& c) {
    Bytes out;
    for (size_t k = 0; k + 1 < cells.size(); ++k) {
        if (cells[k].first) out.push_back(cells[k].first);
        out.push_back(cells[k].second);
    }
    out.insert(out.end(), c.bytes.begin() + c.cells.back(), c.bytes.end());
    return out;
}

int no_key() {
    return -1;
}

} // namespace

TEST(HistoryModel, RandomChangesUndoAndRedoExactly) {
    ASSERT_TRUE(store_test::fresh_store(9000));
    store_test::clear_screen_mem();
    term::backend.kbd_source = no_key;
    std::mt19937 rng(20270104);
    auto pick = [&](unsigned n) { return unsigned(rng() % n); };
    std::string start;
    for (int i = 0; i < 900; ++i)
        start += "ab x\rA"[pick(6)];
    store_test::load_text("\n" + start);
    text::marks[text::doc_start] = Pos(text::store.text_base + 1);
    for (Pos& m : text::marks)
        m = text::marks[text::doc_start];
    text::history_clear();

    Bytes model = read_chain().bytes;
    const Bytes loaded = model;
    // The history's states: base, the text when the open step began; below
    // it the states before each step that can be undone, and the states
    // after each undone step that can be redone, with the cursors.
    struct State {
        Bytes bytes;
        uint32_t cursor;
    };
    Bytes base = model;
    std::vector<State> undo_states, redo_states;
    bool open_real = false;
    uint32_t open_cursor = 0;
    const uint8_t chars[] = {'a', 'b', 'x', 'A', 'B', ' ', text::ch_cr, text::ch_tab};
    unsigned undos = 0, redos = 0, splits = 0, comps = 0, replaced = 0, refused = 0;

    // A change of more than soft line ends, with the cursor's byte index
    // from before it: the step is one to undo, and the redos are gone.
    // The cursor at the open step's first recorded change, soft line ends
    // included; unset while the open step holds no change.
    bool cursor_set = false;
    auto recorded = [&](uint32_t cursor) {
        if (!cursor_set) open_cursor = cursor;
        cursor_set = true;
    };
    auto real_change = [&](uint32_t cursor, const Bytes&) {
        recorded(cursor);
        open_real = true;
        redo_states.clear();
    };
    // At a seal soft line ends moved since the last step join it (or the
    // text as loaded), unless steps wait to be redone.
    // With no step before them they join the text as loaded: the floor
    // that undoing everything comes back to.
    Bytes floor = model;
    auto loose_join = [&](const Bytes& now) {
        if (!redo_states.empty()) return;
        cursor_set = false;
        base = now;
        if (undo_states.empty()) floor = now;
    };
    auto has_text = [](const Bytes& b, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (b[i] != text::ch_lf) return true;
        return false;
    };
    auto seal = [&]() {
        const Chain c = read_chain();
        text::history_seal();
        if (!open_real) {
            loose_join(c.bytes);
            return;
        }
        undo_states.push_back({base, open_cursor});
        base = c.bytes;
        open_real = false;
        cursor_set = false;
    };

    for (int step = 0; step < 12000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Chain c = read_chain();
        const unsigned n = unsigned(c.cells.size() - 1); // cell n: the end byte
        const unsigned k = pick(n + 1);
        const uint8_t ch = chars[pick(sizeof chars)];
        const uint8_t attr = pick(4) == 0 ? uint8_t(0x80 | (1 + pick(127))) : 0;
        const uint16_t blocks_before = text::store.blocks_used;
        store_test::work.pos = c.at[c.cells[k]];
        const unsigned op = pick(100);
        if (op < 62) text::marks[text::edit_pos] = c.at[c.cells[k]];
        const uint32_t cur0 = index_of(c, text::marks[text::edit_pos]);
        if (op < 25) { // typing: a cell in at the cursor
            if (text::insert_cell(store_test::work, attr & 0x7F, ch)) {
                real_change(cur0, c.bytes);
                Bytes cell;
                if (attr) cell.push_back(attr);
                cell.push_back(ch);
                model.insert(model.begin() + c.cells[k], cell.begin(), cell.end());
            } else {
                ++refused;
            }
        } else if (op < 37 && k < n) { // a deletion command: up to 8 cells
            const unsigned m = std::min(n - k, 1 + pick(8));
            for (unsigned i = 0; i < m; ++i)
                text::delete_cell(store_test::work);
            if (has_text(model, c.cells[k], c.cells[k + m]))
                real_change(cur0, c.bytes);
            else
                recorded(cur0);
            model.erase(model.begin() + c.cells[k], model.begin() + c.cells[k + m]);
        } else if (op < 44 && k < n) { // an attribute change or an overwrite
            text::get_char(store_test::work);
            store_test::work.attr = attr;
            store_test::work.ch = ch;
            if (text::put_cell(store_test::work)) {
                real_change(cur0, c.bytes);
                Bytes cell;
                if (attr) cell.push_back(attr);
                cell.push_back(ch);
                model.erase(model.begin() + c.cells[k], model.begin() + c.cells[k + 1]);
                model.insert(model.begin() + c.cells[k], cell.begin(), cell.end());
            } else {
                ++refused;
            }
        } else if (op < 52) { // the layout: a soft line end in or out
            if (k < n && c.bytes[c.cells[k]] == text::ch_lf) {
                text::free_byte(c.at[c.cells[k]]);
                model.erase(model.begin() + c.cells[k]);
                recorded(cur0);
            } else if (text::insert_byte(store_test::work, text::ch_lf)) {
                model.insert(model.begin() + c.cells[k], text::ch_lf);
                recorded(cur0);
            }
        } else if (op < 56) { // a paste: a run of cells at one cursor
            const unsigned m = 20 + pick(200);
            uint32_t at = c.cells[k];
            for (unsigned i = 0; i < m; ++i) {
                const uint8_t pc = chars[pick(sizeof chars)];
                if (!text::insert_cell(store_test::work, 0, pc)) {
                    ++refused;
                    break;
                }
                real_change(cur0, c.bytes);
                model.insert(model.begin() + at++, pc);
            }
        } else if (op < 60 && k + 1 < n) { // a block MOVE: cells cut, put back elsewhere
            const unsigned m = std::min(n - k, 1 + pick(30));
            std::vector<std::pair<uint8_t, uint8_t>> cut;
            for (unsigned i = 0; i < m; ++i) {
                text::get_char(store_test::work);
                cut.push_back({store_test::work.attr, store_test::work.ch});
                text::delete_cell(store_test::work);
            }
            Bytes cut_bytes(model.begin() + c.cells[k], model.begin() + c.cells[k + m]);
            if (has_text(cut_bytes, 0, cut_bytes.size()))
                real_change(cur0, c.bytes);
            else
                recorded(cur0);
            model.erase(model.begin() + c.cells[k], model.begin() + c.cells[k + m]);
            const Chain mid = read_chain();
            const unsigned j = pick(unsigned(mid.cells.size()));
            store_test::work.pos = mid.at[mid.cells[j]];
            uint32_t at = mid.cells[j];
            for (const auto& [a, x] : cut) {
                if (!text::insert_cell(store_test::work, a & 0x7F, x)) break;
                const uint32_t len = a ? 2 : 1;
                model.insert(model.begin() + at, cut_bytes.begin(), cut_bytes.begin() + len);
                cut_bytes.erase(cut_bytes.begin(), cut_bytes.begin() + len);
                at += len;
            }
        } else if (op < 62) { // a replace all from the cursor (never longer)
            static const char* const pats[][2] = {{"ab", "Q"}, {"x", "B"}, {"a b", ""}};
            const auto& pr = pats[pick(3)];
            auto cells = cells_of(c);
            model_replace_all(cells, k, pr[0], pr[1]);
            commands::Every e;
            e.from = c.at[c.cells[k]];
            e.pat = reinterpret_cast<const uint8_t*>(pr[0]);
            e.len = uint16_t(std::strlen(pr[0]));
            e.repl = reinterpret_cast<const uint8_t*>(pr[1]);
            e.repl_len = uint16_t(std::strlen(pr[1]));
            Pos last = 0;
            if (commands::replace_every(e, last)) {
                ++replaced;
                real_change(cur0, c.bytes);
            }
            model = bytes_of(cells, c);
        } else if (op < 67) { // a pause: a compaction pass, whole or cut short
            editor::comp_poll_every = uint16_t(1 + pick(300));
            static int left;
            left = pick(2) ? -1 : int(pick(4000));
            term::backend.kbd_source = []() { return left < 0 || left-- > 0 ? -1 : int('k'); };
            editor::comp_pass();
            term::backend.kbd_source = no_key;
            term::key_state.pending_key = 0;
            ++comps;
            // The pass seals the step like any pause.
            if (open_real) {
                undo_states.push_back({base, open_cursor});
                open_real = false;
                cursor_set = false;
                base = read_chain().bytes;
            } else {
                loose_join(read_chain().bytes);
            }
        } else if (op < 80) { // a command ends the step
            text::marks[text::edit_pos] = c.at[c.cells[k]];
            seal();
        } else if (op < 92) {
            Pos cursor = 0;
            if (open_real) seal();
            const uint16_t done = text::history_undo(cursor);
            cursor_set = false;
            // Soft line ends moved since the last step belong to it, unless
            // steps wait to be redone: then they are taken back.
            if (redo_states.empty())
                loose_join(model);
            else
                model = base;
            if (undo_states.empty()) {
                EXPECT_EQ(done, 0);
            } else {
                ASSERT_EQ(done, 1);
                ++undos;
                const State s = undo_states.back();
                undo_states.pop_back();
                redo_states.push_back({base, s.cursor});
                model = base = s.bytes;
                // The cursor where the step began, but never past the end
                // byte nor on a soft line end (the editor's cursor never is).
                const Chain now = read_chain();
                uint32_t want = std::min<uint32_t>(s.cursor, now.cells.back());
                if (now.bytes[want] == text::ch_lf) ++want;
                EXPECT_EQ(index_of(now, cursor), want) << "cursor after the undo";
            }
        } else {
            Pos cursor = 0;
            if (open_real) seal();
            const uint16_t done = text::history_redo(cursor);
            cursor_set = false;
            {
                if (redo_states.empty()) {
                    EXPECT_EQ(done, 0);
                    loose_join(model); // soft line ends moved stay with the text
                } else {
                    model = base; // soft line ends moved since the undo are taken back
                    ASSERT_EQ(done, 1);
                    ++redos;
                    undo_states.push_back({base, redo_states.back().cursor});
                    model = base = redo_states.back().bytes;
                    redo_states.pop_back();
                }
            }
        }
        if (text::store.blocks_used > blocks_before) ++splits;
        const Chain after = read_chain();
        ASSERT_EQ(show(after.bytes), show(model)) << "op " << op;
        if (step % 256 == 0) {
            ASSERT_EQ(store_test::check_chain(), "");
        }
    }
    // Every step undone gives the loaded document byte for byte.
    if (open_real) seal();
    Pos cursor = 0;
    while (text::history_undo(cursor))
        ;
    const Bytes end = read_chain().bytes;
    EXPECT_EQ(show(end), show(floor));
    // The floor is the loaded document but for soft line ends moved before
    // the first step.
    auto text_of = [](Bytes b) {
        std::erase(b, text::ch_lf);
        return b;
    };
    EXPECT_EQ(show(text_of(end)), show(text_of(loaded)));
    EXPECT_EQ(text::history_dropped(), 0);
    EXPECT_GT(undos, 500u);
    EXPECT_GT(redos, 100u);
    EXPECT_GT(splits, 50u);
    EXPECT_GT(comps, 200u);
    EXPECT_GT(replaced, 20u);
    EXPECT_GT(refused, 0u) << "the store never filled up";
    term::backend.kbd_source = nullptr;
    editor::comp_poll_every = 1024;
}
