// The key decoder against the sequences that real terminals send: those of
// libvterm's keyboard encoder, and forms recorded from xterm, tmux, GNU
// screen, rxvt and the Linux console. Expected DOS bytes are written in hex,
// "00 3B" for F1; "" when the key is dropped.
#include "term/key_decode.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string hex(std::string_view s) {
    std::string r;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, r.empty() ? "%02X" : " %02X", c);
        r += b;
    }
    return r;
}

// Feeds the bytes one at a time, then lets the Escape timeout pass.
std::string decode(std::string_view in, bool settle = true) {
    term::key_decoder d{};
    uint8_t buf[term::key_out_max];
    std::string out;
    for (char c : in)
        out.append(reinterpret_cast<char*>(buf), term::key_feed(d, uint8_t(c), buf));
    if (settle)
        out.append(reinterpret_cast<char*>(buf), term::key_silence(d, term::key_esc_ms, buf));
    return out;
}

// A libvterm terminal whose keyboard encoder produces the bytes.
struct vterm_keys {
    VTerm* vt;
    vterm_keys() {
        vt = vterm_new(25, 80);
        vterm_set_utf8(vt, 1);
        vterm_state_reset(vterm_obtain_state(vt), 1);
    }
    ~vterm_keys() { vterm_free(vt); }
    void input(std::string_view s) { vterm_input_write(vt, s.data(), s.size()); }
    std::string take() {
        char b[64];
        size_t n = vterm_output_read(vt, b, sizeof b);
        return std::string(b, n);
    }
    std::string key(VTermKey k, int mod) {
        vterm_keyboard_key(vt, k, VTermModifier(mod));
        return take();
    }
    std::string unichar(char32_t c, int mod) {
        vterm_keyboard_unichar(vt, uint32_t(c), VTermModifier(mod));
        return take();
    }
};

constexpr int none = VTERM_MOD_NONE, shift = VTERM_MOD_SHIFT, ctrl = VTERM_MOD_CTRL,
              alt = VTERM_MOD_ALT;

TEST(KeyDecode, VtermFunctionKeys) {
    vterm_keys vk;
    struct row {
        int mod;
        unsigned base; // scan code of F1 with this modifier
    };
    const row rows[] = {{none, 0x3B},         {shift, 0x54},      {ctrl, 0x5E},       {alt, 0x68},
                        {ctrl | shift, 0x5E}, {alt | ctrl, 0x68}, {alt | shift, 0x68}};
    for (const row& r : rows)
        for (int n = 1; n <= 10; ++n) {
            std::string seq = vk.key(VTermKey(VTERM_KEY_FUNCTION(n)), r.mod);
            char want[8];
            std::snprintf(want, sizeof want, "00 %02X", r.base + n - 1);
            EXPECT_EQ(hex(decode(seq)), want)
                << "F" << n << " mod " << r.mod << " sent " << hex(seq);
        }
    // F11 and F12 alone are the VT220's F11 and F12, which stand for Shift-F1
    // and Shift-F2; modified they are keys the PC never had.
    EXPECT_EQ(hex(decode(vk.key(VTermKey(VTERM_KEY_FUNCTION(11)), none))), "00 54");
    EXPECT_EQ(hex(decode(vk.key(VTermKey(VTERM_KEY_FUNCTION(12)), ctrl))), "");
}

TEST(KeyDecode, VtermGreyKeys) {
    struct row {
        VTermKey key;
        const char* name;
        const char* plain; // also with Shift, as on the PC
        const char* ctrl;
    };
    const row rows[] = {
        {VTERM_KEY_UP, "Up", "00 48", ""},
        {VTERM_KEY_DOWN, "Down", "00 50", ""},
        {VTERM_KEY_LEFT, "Left", "00 4B", "00 73"},
        {VTERM_KEY_RIGHT, "Right", "00 4D", "00 74"},
        {VTERM_KEY_HOME, "Home", "00 47", "00 77"},
        {VTERM_KEY_END, "End", "00 4F", "00 75"},
        {VTERM_KEY_PAGEUP, "PgUp", "00 49", "00 84"},
        {VTERM_KEY_PAGEDOWN, "PgDn", "00 51", "00 76"},
        {VTERM_KEY_INS, "Ins", "00 52", ""},
        {VTERM_KEY_DEL, "Del", "00 53", ""},
    };
    for (bool app_cursor : {false, true}) {
        vterm_keys vk;
        if (app_cursor) vk.input("\x1b[?1h"); // cursor keys as SS3
        for (const row& r : rows) {
            std::string where = std::string(r.name) + (app_cursor ? " (application mode)" : "");
            EXPECT_EQ(hex(decode(vk.key(r.key, none))), r.plain) << where;
            EXPECT_EQ(hex(decode(vk.key(r.key, shift))), r.plain) << where << " with Shift";
            EXPECT_EQ(hex(decode(vk.key(r.key, ctrl))), r.ctrl) << where << " with Ctrl";
            EXPECT_EQ(hex(decode(vk.key(r.key, ctrl | shift))), r.ctrl)
                << where << " with Ctrl-Shift";
            EXPECT_EQ(hex(decode(vk.key(r.key, alt))), "") << where << " with Alt";
        }
    }
}

TEST(KeyDecode, VtermEditingKeys) {
    vterm_keys vk;
    struct row {
        VTermKey key;
        int mod;
        const char* want;
    };
    const row rows[] = {
        {VTERM_KEY_ENTER, none, "0D"},      {VTERM_KEY_ENTER, shift, "0D"},
        {VTERM_KEY_ENTER, ctrl, "0A"},      {VTERM_KEY_ENTER, alt, "1B 0D"},
        {VTERM_KEY_TAB, none, "09"},        {VTERM_KEY_TAB, shift, "00 0F"},
        {VTERM_KEY_TAB, ctrl, ""},          {VTERM_KEY_BACKSPACE, none, "08"},
        {VTERM_KEY_BACKSPACE, shift, "08"}, {VTERM_KEY_BACKSPACE, ctrl, "7F"},
        {VTERM_KEY_ESCAPE, none, "1B"},     {VTERM_KEY_ESCAPE, ctrl, ""},
    };
    for (const row& r : rows) {
        std::string seq = vk.key(r.key, r.mod);
        EXPECT_EQ(hex(decode(seq)), r.want)
            << "key " << r.key << " mod " << r.mod << " sent " << hex(seq);
    }
}

TEST(KeyDecode, VtermCharacters) {
    vterm_keys vk;
    struct row {
        char32_t c;
        int mod;
        const char* want;
    };
    const row rows[] = {
        {'a', none, "61"},   {'a', shift, "61"},  {'A', none, "41"},         {'a', ctrl, "01"},
        {'s', ctrl, "13"},   {'q', ctrl, "11"},   {'a', ctrl | shift, "01"}, {'i', ctrl, "09"},
        {'m', ctrl, "0D"},   {'j', ctrl, "0A"},   {'[', ctrl, "1B"},         {'\\', ctrl, "1C"},
        {']', ctrl, "1D"},   {'^', ctrl, "1E"},   {'6', ctrl, "1E"},         {'_', ctrl, "1F"},
        {'-', ctrl, "1F"},   {'2', ctrl, ""},     {' ', ctrl, ""},           {'1', ctrl, ""},
        {' ', shift, "20"},  {'a', alt, "00 1E"}, {'A', alt, "00 1E"},       {'q', alt, "00 10"},
        {'p', alt, "00 19"}, {'e', alt, "00 12"}, {'l', alt, "00 26"},       {'z', alt, "00 2C"},
        {'m', alt, "00 32"}, {'1', alt, "00 78"}, {'8', alt, "00 7F"},       {'9', alt, "00 80"},
        {'0', alt, "00 81"}, {'-', alt, "00 82"}, {'=', alt, "00 83"},       {',', alt, ""},
        {U'é', none, "82"},  {U'ü', none, "81"},  {U'½', none, "AB"},        {U'€', none, ""},
        {U'☺', none, ""},    {U'😀', none, ""},
    };
    for (const row& r : rows) {
        std::string seq = vk.unichar(r.c, r.mod);
        EXPECT_EQ(hex(decode(seq)), r.want)
            << "char " << std::hex << uint32_t(r.c) << " mod " << r.mod << " sent " << hex(seq);
    }
}

TEST(KeyDecode, RecordedTerminalForms) {
    struct row {
        const char* source;
        const char* bytes;
        const char* want;
    };
    const row rows[] = {
        {"tmux F1", "\x1bOP", "00 3B"},
        {"tmux S-F1", "\x1b[1;2P", "00 54"},
        {"tmux C-F1", "\x1b[1;5P", "00 5E"},
        {"tmux M-F1", "\x1b[1;3P", "00 68"},
        {"tmux S-F5", "\x1b[15;2~", "00 58"},
        {"tmux C-F5", "\x1b[15;5~", "00 62"},
        {"tmux F10", "\x1b[21~", "00 44"},
        {"tmux Home", "\x1b[1~", "00 47"},
        {"tmux End", "\x1b[4~", "00 4F"},
        {"tmux C-Home", "\x1b[1;5H", "00 77"},
        {"tmux C-End", "\x1b[1;5F", "00 75"},
        {"tmux C-PPage", "\x1b[5;5~", "00 84"},
        {"tmux C-NPage", "\x1b[6;5~", "00 76"},
        {"tmux C-Left", "\x1b[1;5D", "00 73"},
        {"tmux S-Left", "\x1b[1;2D", "00 4B"},
        {"tmux M-Up", "\x1b[1;3A", ""},
        {"tmux M-a",
         "\x1b"
         "a",
         "00 1E"},
        {"tmux M-A",
         "\x1b"
         "A",
         "00 1E"},
        {"tmux M-9",
         "\x1b"
         "9",
         "00 80"},
        {"tmux M--", "\x1b-", "00 82"},
        {"tmux M-=", "\x1b=", "00 83"},
        {"tmux BTab", "\x1b[Z", "00 0F"},
        {"tmux BSpace", "\x7f", "08"},
        {"tmux C-^", "\x1e", "1E"},
        {"screen Escape BSpace in one read", "\x1b\x7f", "1B 08"},
        {"screen C-Up", "\x1b[1;5A", ""},
        {"xterm Home", "\x1b[H", "00 47"},
        {"xterm End (application)", "\x1bOF", "00 4F"},
        {"xterm C-S-F1", "\x1b[1;6P", "00 5E"},
        {"xterm M-F10", "\x1b[21;3~", "00 71"},
        {"xterm C-F10", "\x1b[21;5~", "00 67"},
        {"xterm S-F10", "\x1b[21;2~", "00 5D"},
        {"xterm old SS3 S-F1", "\x1bO2P", "00 54"},
        {"xterm modifyOtherKeys C-i", "\x1b[27;5;105~", "09"},
        {"xterm modifyOtherKeys M-x", "\x1b[27;3;120~", "00 2D"},
        {"xterm 8-bit Alt in UTF-8 is the letter", "\xc3\xa1", "A0"},
        {"xterm 8-bit M-9", "\xb9", "00 80"},
        {"xterm 8-bit M-a then x", "\xe1x", "00 1E 78"},
        {"xterm keypad application 5", "\x1bOu", "35"},
        {"xterm keypad application Enter", "\x1bOM", "0D"},
        {"linux F1", "\x1b[[A", "00 3B"},
        {"linux F5", "\x1b[[E", "00 3F"},
        {"linux F6", "\x1b[17~", "00 40"},
        {"linux S-F1", "\x1b[23~", "00 54"},
        {"linux S-F2", "\x1b[24~", "00 55"},
        {"linux S-F3", "\x1b[25~", "00 56"},
        {"linux S-F4", "\x1b[26~", "00 57"},
        {"linux S-F5", "\x1b[28~", "00 58"},
        {"linux S-F6", "\x1b[29~", "00 59"},
        {"linux S-F7", "\x1b[31~", "00 5A"},
        {"linux S-F10", "\x1b[34~", "00 5D"},
        {"linux keypad 5", "\x1b[G", ""},
        {"rxvt F1", "\x1b[11~", "00 3B"},
        {"rxvt C-F1", "\x1b[11^", "00 5E"},
        {"rxvt C-S-F1", "\x1b[23^", "00 5E"},
        {"rxvt C-PgUp", "\x1b[5^", "00 84"},
        {"rxvt Home", "\x1b[7~", "00 47"},
        {"rxvt C-End", "\x1b[8^", "00 75"},
        {"rxvt S-Ins", "\x1b[2$", "00 52"},
        {"rxvt S-Up", "\x1b[a", "00 48"},
        {"rxvt C-Left", "\x1bOd", "00 73"},
        {"rxvt C-Up", "\x1bOa", ""},
        {"kitty M-a", "\x1b[97;3u", "00 1E"},
        {"kitty C-a with Num Lock", "\x1b[97;133u", "01"},
        {"kitty S-a", "\x1b[97;2u", "41"},
    };
    for (const row& r : rows)
        EXPECT_EQ(hex(decode(r.bytes)), r.want) << r.source;
}

TEST(KeyDecode, LoneEscapeWaitsForSilence) {
    term::key_decoder d{};
    uint8_t out[term::key_out_max];
    EXPECT_EQ(term::key_deadline(d), -1);
    EXPECT_EQ(term::key_feed(d, 0x1B, out), 0);
    EXPECT_EQ(term::key_deadline(d), term::key_esc_ms);
    EXPECT_EQ(term::key_silence(d, term::key_esc_ms - 1, out), 0);
    ASSERT_EQ(term::key_silence(d, term::key_esc_ms, out), 1);
    EXPECT_EQ(out[0], 0x1B);
    EXPECT_EQ(term::key_deadline(d), -1);
    EXPECT_EQ(term::key_silence(d, 5000, out), 0);
    // A sequence that completes does not wait.
    for (char c : std::string_view("\x1b[A"))
        term::key_feed(d, uint8_t(c), out);
    EXPECT_EQ(term::key_deadline(d), -1);
}

TEST(KeyDecode, EscapeAndBrokenSequences) {
    struct row {
        const char* what;
        const char* bytes;
        const char* want;
        bool settle;
    };
    const row rows[] = {
        {"ESC then Ctrl-C in one read", "\x1b\x03", "1B 03", false},
        {"ESC then Return", "\x1b\r", "1B 0D", false},
        {"ESC ESC", "\x1b\x1b", "1B", false},
        {"ESC ESC after the timeout", "\x1b\x1b", "1B 1B", true},
        {"ESC then a cursor key", "\x1b\x1b[A", "1B 00 48", false},
        {"ESC O alone is Alt-O", "\x1bO", "00 18", true},
        {"ESC O then Ctrl-A", "\x1bO\x01", "00 18 01", false},
        {"ESC [ alone is Alt-[, dropped", "\x1b[", "", true},
        {"cut off by Return", "\x1b[1;5\r", "0D", false},
        {"cut off by ESC", "\x1b[1;\x1b[B", "00 50", false},
        {"device report", "\x1b[?1;2cx", "78", false},
        {"focus event", "\x1b[Ix", "78", false},
        {"overlong sequence", "\x1b[11111111111111111111111111111111111111;5Px", "78", false},
        {"unknown tilde code", "\x1b[99~x", "78", false},
        {"UTF-8 e acute", "\xc3\xa9", "82", false},
        {"UTF-8 with no code page 437 form",
         "\xe2\x82\xac"
         "x",
         "78", false},
        {"UTF-8 glyph of a control code",
         "\xe2\x98\xba"
         "x",
         "78", false},
        {"UTF-8 four bytes", "\xf0\x9f\x98\x80x", "78", false},
        {"a lone UTF-8 lead byte is 8-bit Alt-C", "\xc3x", "00 2E 78", false},
        {"8-bit Alt-a after the timeout", "\xe1", "00 1E", true},
        {"8-bit Alt-a waits for UTF-8", "\xe1", "", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(hex(decode(r.bytes, r.settle)), r.want) << r.what;
    EXPECT_EQ(hex(decode(std::string_view("\0x", 2))), "78");
}

TEST(KeyDecode, PasteArrivesAsTextOnly) {
    struct row {
        const char* what;
        const char* bytes;
        const char* want;
    };
    const row rows[] = {
        {"line ends and tabs", "\x1b[200~a\r\nb\tc\nd\re\r\r\nf\x1b[201~",
         "61 0D 62 09 63 0D 64 0D 65 0D 0D 66"},
        {"a cursor key inside", "\x1b[200~\x1b[A\x1b[201~", "5B 41"},
        {"control bytes dropped", "\x1b[200~\x03\x0f\x13\x1a\x7f\x08\x1b\x1bx\x1b[201~", "78"},
        {"a second opening bracket", "\x1b[200~\x1b[200~\x1b[201~", "5B 32 30 30 7E"},
        {"a near closing bracket", "\x1b[200~\x1b[20\x1b[201~", "5B 32 30"},
        {"UTF-8", "\x1b[200~\xc3\xa9\xe2\x82\xac\x1b[201~", "82"},
        {"high bytes are not Alt", "\x1b[200~\xe1x\xb9\x1b[201~", "78"},
        {"keys after the paste", "\x1b[200~x\x1b[201~\x1b[A\x13", "78 00 48 13"},
    };
    for (const row& r : rows)
        EXPECT_EQ(hex(decode(r.bytes)), r.want) << r.what;
    std::string big = "\x1b[200~";
    for (char c : std::string_view("\x1b[5;5~\x1b"
                                   "a\x1bOP\r\n\x0f\x17"))
        big += c;
    EXPECT_EQ(hex(decode(big + "\x1b[201~")), "5B 35 3B 35 7E 61 4F 50 0D");
}

TEST(KeyDecode, UnclosedPasteEndsAfterLongSilence) {
    term::key_decoder d{};
    uint8_t out[term::key_out_max];
    for (char c : std::string_view("\x1b[200~ab"))
        term::key_feed(d, uint8_t(c), out);
    EXPECT_EQ(term::key_deadline(d), term::key_paste_ms);
    EXPECT_EQ(term::key_silence(d, term::key_esc_ms, out), 0);
    ASSERT_EQ(term::key_feed(d, 0x13, out), 0); // still pasting: Ctrl-S dropped
    EXPECT_EQ(term::key_silence(d, term::key_paste_ms, out), 0);
    EXPECT_EQ(term::key_deadline(d), -1);
    ASSERT_EQ(term::key_feed(d, 0x13, out), 1);
    EXPECT_EQ(out[0], 0x13);
}

} // namespace

namespace {

// Random byte streams: a paste of any content (without its closing bracket)
// gives text only, and no call ever fills the output array or splits an
// extended key.
TEST(KeyDecode, RandomInputKeepsTheRules) {
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245 + 12345;
        return uint8_t(seed >> 16);
    };
    const std::string_view pieces[] = {"\x1b",  "[",    "O",    "1;5",  "~",    "200",
                                       "201",   "\r\n", "\xc3", "\xa9", "\xe1", "u",
                                       "27;5;", "[",    "\x7f", "A"};
    uint8_t out[term::key_out_max];
    for (int run = 0; run < 2000; ++run) {
        std::string body;
        for (int i = 0, n = rnd() % 40; i < n; ++i) {
            if (rnd() % 2)
                body += char(rnd());
            else
                body += pieces[rnd() % 16];
        }
        for (bool pasted : {false, true}) {
            std::string in = pasted ? "\x1b[200~" + body : body;
            if (pasted && in.find("\x1b[201~") != std::string::npos) continue;
            term::key_decoder d{};
            std::string got;
            for (char c : in) {
                int n = term::key_feed(d, uint8_t(c), out);
                ASSERT_LT(n, term::key_out_max) << hex(in);
                for (int i = 0; i < n; ++i) {
                    if (out[i] == 0) {
                        ASSERT_LT(++i, n) << "split extended key in " << hex(in);
                    }
                }
                got.append(reinterpret_cast<char*>(out), size_t(n));
            }
            int n = term::key_silence(d, term::key_esc_ms, out);
            ASSERT_LT(n, term::key_out_max);
            if (!pasted) continue;
            got.append(reinterpret_cast<char*>(out), size_t(n));
            for (unsigned char c : got)
                ASSERT_TRUE(c == 0x09 || c == 0x0D || c >= 0x20)
                    << "byte " << int(c) << ": paste " << hex(in) << " gave " << hex(got);
        }
    }
}

} // namespace
