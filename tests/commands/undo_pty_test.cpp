// Undo and redo through a real pseudo-terminal, read back with a terminal
// emulator, in console and in ANSI mode: type, delete a word, MOVE a block,
// replace all, paste; each change undone in turn back to the loaded text,
// each shown on the screen; all redone; saved, the file holds what the
// screen showed. Ctrl-End after each brings every line into the window.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_run.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;

// The document after each change, line by line (hard returns end them).
const std::vector<std::vector<std::string>> states = {
    {"alpha beta gamma", "delta party epsilon", "party zeta party"},
    {"new alpha beta gamma", "delta party epsilon", "party zeta party"}, // typed "new "
    {"new beta gamma", "delta party epsilon", "party zeta party"},       // Ctrl-T
    {"new gamma", "delta party epsilon", "party zeta party"},            // MOVE "beta "
    {"new gamma", "delta picnic epsilon", "picnic zeta picnic"},         // replace all
    {"new gamma", "delta picnic epsilon", "picnic zeta pasted picnic"},  // paste
};

// The screen's rows with the text window's blank marks as blanks.
std::string screen_text(const test::VtermScreen& vt) {
    std::string all;
    for (int r = 0; r < vt.rows; ++r) {
        std::string row = vt.row_text(r);
        for (const std::string dot : {"\u00b7", "\u2219", "\u00fa"})
            for (size_t at; (at = row.find(dot)) != std::string::npos;)
                row.replace(at, dot.size(), " ");
        all += row + "\n";
    }
    return all;
}

// Whether each line of the state stands on a row of its own, in order: after
// a blank, and followed by no more letters (the hard return's mark, a blank
// or the row's end).
bool shows_state(const std::string& screen, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& l : lines) {
        for (;;) {
            const size_t f = screen.find(" " + l, at);
            if (f == std::string::npos) return false;
            at = f + 1 + l.size();
            const char next = screen[at];
            if (!std::isalnum(static_cast<unsigned char>(next))) break;
        }
    }
    return true;
}

class UndoPty : public ::testing::TestWithParam<bool> {
  protected:
    // Feeds what the program wrote to the emulator until the screen shows
    // the state (or text), or ms have passed.
    bool wait_state(test::PtyRun& run, const std::vector<std::string>& lines, int ms = 5000) {
        return wait([&](const std::string& s) { return shows_state(s, lines); }, run, ms);
    }
    bool wait_text(test::PtyRun& run, const std::string& text, int ms = 5000) {
        return wait([&](const std::string& s) { return s.find(text) != std::string::npos; }, run,
                    ms);
    }
    template <typename F> bool wait(F ok, test::PtyRun& run, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            run.drain(20);
            vt.feed(run.output().substr(fed));
            fed = run.output().size();
            if (ok(screen_text(vt))) return true;
            if (std::chrono::steady_clock::now() > end) return false;
        }
    }
    test::VtermScreen vt;
    size_t fed = 0;
};

TEST_P(UndoPty, EachChangeUndoneAndRedoneOnTheScreenAndSaved) {
    const fs::path dir = test::sample_dir("undo-pty");
    ASSERT_FALSE(dir.empty());
    std::string doc;
    for (const std::string& l : states[0])
        doc += l + "\r\n";
    test::write_file(dir / "IN.DOC", doc);
    std::vector<std::string> args = {"-o", "-eIN.DOC"};
    if (GetParam()) args.insert(args.begin(), "-a");
    test::PtyRun run(QE_BINARY, dir, args);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(wait_text(run, "Help!", 10000)) << screen_text(vt);
    ASSERT_TRUE(wait_state(run, {states[0][0]})) << screen_text(vt);

    const std::string doc_end = "\x1b[1;5F", right = "\x1b[C";
    // From the end of the document, on its last line: Up to a line, Home to
    // its start (Up on the first line stays there).
    const std::string up = "\x1b[A", home = "\x1b[H";
    const std::string first_line = up + up + up + home;
    // The keys of a change, its message, then Ctrl-End to see every line.
    const auto step = [&](const std::string& keys, size_t state, const std::string& said = "") {
        run.pause(150);
        run.type(keys);
        if (!said.empty()) {
            EXPECT_TRUE(wait_text(run, said)) << screen_text(vt);
        }
        run.pause(150);
        run.type(doc_end);
        EXPECT_TRUE(wait_state(run, states[state])) << "state " << state << "\n" << screen_text(vt);
    };
    const auto move = [&](const std::string& keys) {
        run.pause(150);
        run.type(keys);
    };
    step("new ", 1);
    const std::string past_new = first_line + right + right + right + right;
    move(past_new);
    step("\x14", 2); // Ctrl-T: the word at the cursor
    move(past_new);
    run.type("\x1bm");
    run.pause(150);
    run.type("\x1b[C\x1b[C\x1b[C\x1b[C");
    run.pause(150);
    step("\x1bm", 3); // Alt-M again: "beta " moves to the auxiliary document
    move(first_line);
    run.type("\x1b"
             "a");
    ASSERT_TRUE(wait_text(run, " for: ")) << screen_text(vt);
    run.type("party\x1b"
             "a");
    ASSERT_TRUE(wait_text(run, "and REPLACE ALL by:")) << screen_text(vt);
    run.type("picnic");
    step("\x1b"
         "a",
         4, "3 occurrences replaced.");
    std::string to_last_party = home; // line 3
    for (int i = 0; i < 12; ++i)
        to_last_party += right; // past "picnic zeta "
    move(to_last_party);
    step("\x1b[200~pasted \x1b[201~", 5);

    for (size_t s = states.size() - 1; s-- > 0;) {
        step("\x1bu", s, "UNDO: Change undone."); // Alt-U
    }
    run.pause(150);
    run.type("\x1bu");
    EXPECT_TRUE(wait_text(run, "UNDO: Nothing more to undo!")) << screen_text(vt);
    for (size_t s = 1; s < states.size(); ++s)
        step("\x1by", s, "REDO: Change done again."); // Alt-Y
    const std::string shown = screen_text(vt);

    run.pause(150);
    run.type("\x1bx"); // Alt-X: save and end the edit
    ASSERT_TRUE(wait_text(run, "EXIT", 10000)) << screen_text(vt);
    run.pause(100);
    run.type("9");
    EXPECT_EQ(run.finish(10000), 0);
    std::string saved = test::read_file(dir / "IN.DOC");
    std::vector<std::string> lines;
    for (size_t at = 0, cr; (cr = saved.find("\r\n", at)) != std::string::npos; at = cr + 2)
        lines.push_back(saved.substr(at, cr - at));
    EXPECT_EQ(lines, states.back());
    EXPECT_TRUE(shows_state(shown, lines)) << shown;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Modes, UndoPty, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Ansi") : std::string("Console");
                         });

} // namespace
