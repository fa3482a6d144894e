// A paste into a text store that fills on the way, through the whole program
// in ANSI mode: the characters that fit go in as they would typed alone, and
// those the store refuses cost nothing on the terminal but the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/prose_doc.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_alt_x = 0x2D;

struct Pasted {
    std::size_t bytes = 0; // sent to the terminal by the paste
    std::size_t taken = 0; // pasted characters in the saved document
    std::string message_row;
};

// Edits a document that leaves a few hundred bytes of the store free, pastes
// `paste` (X and spaces, which the document does not hold), saves and leaves.
Pasted paste_into_full(const fs::path& dir, const std::string& paste) {
    write_file(dir / "IN.DOC", prose_doc(51'800));
    std::vector<Step> script = {polls(20'000),     snapshot("before"), keys(paste), polls(20'000),
                                snapshot("after"), ext(s_alt_x),       keys("9")};
    RunOptions o;
    o.before = app::install_hooks;
    o.timeout_s = 120;
    RunResult r = headless_run({"qe", "-a", "-o", "-eIN.DOC"}, dir.string(), script, o);
    EXPECT_EQ(r.status, 0) << r.labels();
    Pasted p;
    const Screen& before = r.screen("before");
    const Screen& after = r.screen("after");
    p.bytes = after.out_size - before.out_size;
    const std::string saved = read_file(dir / "IN.DOC");
    p.taken = std::size_t(std::count(saved.begin(), saved.end(), 'X'));
    VtermScreen vt;
    vt.feed(std::string_view(r.out).substr(0, after.out_size));
    for (int row = 0; row < 25; ++row)
        if (vt.row_text(row).find("Text buffer full") != std::string::npos)
            p.message_row = vt.row_text(row);
    return p;
}

std::string x_words(std::size_t n) {
    std::string s;
    while (s.size() < n)
        s += s.size() % 6 == 5 ? ' ' : 'X';
    return s.substr(0, n);
}

TEST(RefusedPaste, CostsNoOutputBeyondItsMessage) {
    fs::path dir = sample_dir("refused-paste");
    ASSERT_FALSE(dir.empty());
    const Pasted full = paste_into_full(dir, x_words(3'000));
    ASSERT_GT(full.taken, 0u) << "some of the paste fits";
    ASSERT_LT(full.taken, 2'000u) << "the store refuses the rest";
    EXPECT_FALSE(full.message_row.empty()) << "the message shows after the paste";
    // The same document given only the characters that fitted.
    std::string fitted = x_words(3'000);
    std::size_t xs = 0, cut = 0;
    while (cut < fitted.size() && xs < full.taken)
        xs += fitted[cut++] == 'X';
    const Pasted fits = paste_into_full(dir, fitted.substr(0, cut));
    EXPECT_EQ(fits.taken, full.taken);
    EXPECT_TRUE(fits.message_row.empty());
    // The message, its position and rendition, and the cursor's way back.
    EXPECT_LE(full.bytes, fits.bytes + 120) << "refused characters sent output";
    fs::remove_all(dir);
}

} // namespace
