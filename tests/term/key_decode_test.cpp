// The key decoder against the sequences that real terminals send: those of
// libvterm's keyboard encoder, and forms recorded from xterm, tmux, GNU
// screen, rxvt and the Linux console or listed in their documentation and
// terminfo entries. Expected DOS bytes are written in hex, "00 3B" for F1;
// "" when the key is dropped.
#include "term/kbd_device.h"
#include "term/key_decode.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The notices the decoder left during the last decode, taken after each byte.
std::vector<char32_t> unavailable;
// Each pair is the count of pasted characters changed to a plain form, then the count dropped. A
// paste that needed neither adds no pair.
std::vector<std::pair<int, int>> paste_reports;

// Empties the decoder's notices into the two vectors above. It only appends, so what a test reads
// there belongs to one sequence only because decode clears both first. The loop runs until
// key_notice_take returns false, since one byte may leave more than one notice.
void take_notices(term::key_decoder& d) {
    term::key_notice n;
    while (term::key_notice_take(d, n)) {
        // A notice is one of two kinds: a nonzero refused is the code point of a typed character
        // that gave no key, and zero means the counts of a finished paste are in changed and
        // dropped.
        if (n.refused)
            unavailable.push_back(n.refused);
        else
            paste_reports.emplace_back(n.changed, n.dropped);
    }
}

// Gives upper-case pairs with one space between them, in the same form as the expected strings of
// the tables: the bytes 00 3B become "00 3B". No bytes give "", which is how the rows write a
// dropped key.
std::string hex(std::string_view s) {
    std::string r;
    // Room for exactly a space, two digits and the terminating zero.
    char b[4];
    // The bytes are taken as unsigned because a plain char may be signed: E1 would then be widened
    // to FFFFFFE1 and cut short by the four-byte buffer.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, r.empty() ? "%02X" : " %02X", c);
        r += b;
    }
    return r;
}

// Feeds the bytes one at a time, then lets the Escape timeout pass.
std::string decode(std::string_view in, bool settle = true, uint8_t terminal = term::kt_xterm) {
    // Both vectors describe one call only, so a test must look at them before it decodes the next
    // sequence.
    unavailable.clear();
    paste_reports.clear();
    // A new decoder for each call, so a half-read sequence or an open paste never reaches the next
    // row.
    term::key_decoder d{};
    d.terminal = terminal;
    uint8_t buf[term::key_out_max];
    std::string out;
    for (char c : in) {
        // key_feed returns how many bytes it put in buf, often none while a sequence is still
        // open. They are copied out at once because the next call writes to the same array.
        out.append(reinterpret_cast<char*>(buf), term::key_feed(d, uint8_t(c), buf));
        take_notices(d);
    }
    // Without settle the result holds only what came out on the bytes themselves. A lone ESC then
    // gives "", while with settle the silence turns it into 1B.
    if (settle) {
        out.append(reinterpret_cast<char*>(buf), term::key_silence(d, term::key_esc_ms, buf));
        take_notices(d);
    }
    return out;
}

// A libvterm terminal whose keyboard encoder produces the bytes.
struct vterm_keys {
    // Owned by this object: created in the constructor and freed in the destructor.
    VTerm* vt;
    vterm_keys() {
        vt = vterm_new(25, 80);
        vterm_set_utf8(vt, 1);
        // The state layer of libvterm has to be reset before use; the 1 asks for a full reset, so
        // every terminal starts with its modes at their defaults.
        vterm_state_reset(vterm_obtain_state(vt), 1);
    }
    ~vterm_keys() { vterm_free(vt); }
    // Plays the part of a program writing to the terminal, which is how a test switches a mode
    // such as application cursor keys.
    void input(std::string_view s) { vterm_input_write(vt, s.data(), s.size()); }
    // Reading also removes the bytes from libvterm's output buffer. Since key and unichar both end
    // with this call, each returns the bytes of its own key and leaves nothing for the next.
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

// Plain ints rather than VTermModifier, so that the tables can combine them with | and store the
// result; key and unichar cast back to the enum.
constexpr int none = VTERM_MOD_NONE, shift = VTERM_MOD_SHIFT, ctrl = VTERM_MOD_CTRL,
              alt = VTERM_MOD_ALT;

// The PC has one scan code range per modifier and none for combinations, so one modifier has to
// win: Alt before Ctrl, and Ctrl before Shift. Ctrl-Shift-F1 is therefore expected as Ctrl-F1, 5E,
// and Alt-Ctrl-F1 as Alt-F1, 68.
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
            // The ten codes of a range follow each other, so Shift-F5 is 54 + 4 = 58 and Alt-F10
            // is 68 + 9 = 71, in hex.
            std::snprintf(want, sizeof want, "00 %02X", r.base + n - 1);
            EXPECT_EQ(hex(decode(seq)), want)
                << "F" << n << " mod " << r.mod << " sent " << hex(seq);
        }
    // libvterm sends F11 and F12 as xterm does: keys the PC never had. On the
    // Linux console the same bytes are its Shift-F1 and Shift-F2.
    for (int mod : {none, shift, ctrl, alt})
        for (int n : {11, 12}) {
            std::string seq = vk.key(VTermKey(VTERM_KEY_FUNCTION(n)), mod);
            EXPECT_EQ(hex(decode(seq)), "") << "F" << n << " mod " << mod;
            // The rxvt family reads these bytes as F11 and F12 too, so only the Linux setting
            // below may turn them into a key.
            EXPECT_EQ(hex(decode(seq, true, term::kt_rxvt)), "") << "F" << n << " mod " << mod;
        }
    EXPECT_EQ(hex(decode(vk.key(VTermKey(VTERM_KEY_FUNCTION(11)), none), true, term::kt_linux)),
              "00 54");
}

TEST(KeyDecode, VtermGreyKeys) {
    struct row {
        VTermKey key;
        const char* name;
        const char* plain; // also with Shift, as on the PC
        // Also expected with Ctrl-Shift. It is "" for the four keys that have no code with Ctrl:
        // Up, Down, Ins and Del.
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
        // A new terminal for each pass, so the application mode set in the second one starts from
        // a reset state. The expected bytes are the same in both passes: the form of the sequence
        // must not change the key.
        vterm_keys vk;
        if (app_cursor) vk.input("\x1b[?1h"); // cursor keys as SS3
        for (const row& r : rows) {
            std::string where = std::string(r.name) + (app_cursor ? " (application mode)" : "");
            EXPECT_EQ(hex(decode(vk.key(r.key, none))), r.plain) << where;
            EXPECT_EQ(hex(decode(vk.key(r.key, shift))), r.plain) << where << " with Shift";
            EXPECT_EQ(hex(decode(vk.key(r.key, ctrl))), r.ctrl) << where << " with Ctrl";
            EXPECT_EQ(hex(decode(vk.key(r.key, ctrl | shift))), r.ctrl)
                << where << " with Ctrl-Shift";
            // Alt drops all ten keys, so no column is needed for it. The sequence must still be
            // consumed whole, or its tail would show up here as text.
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
    // Shift makes no difference to Enter and Backspace but turns Tab into the extended key 00 0F.
    // Ctrl gives Enter and Backspace codes of their own, 0A and 7F, and Alt drops all three keys.
    // Plain Backspace must come out as 08 even though terminals commonly send the byte 7F for it,
    // so 7F in the result stands for Ctrl-Backspace alone.
    const row rows[] = {
        {VTERM_KEY_ENTER, none, "0D"},      {VTERM_KEY_ENTER, shift, "0D"},
        {VTERM_KEY_ENTER, ctrl, "0A"},      {VTERM_KEY_ENTER, alt, ""},
        {VTERM_KEY_BACKSPACE, alt, ""},     {VTERM_KEY_TAB, alt, ""},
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

// Characters beyond ASCII give no key: documents cannot hold them, and their
// code page 437 codes would read as extended keys. Typed, each one is
// reported once (with Alt it is a key the PC never had, and is dropped).
TEST(KeyDecode, VtermCharacters) {
    vterm_keys vk;
    struct row {
        char32_t c;
        int mod;
        const char* want;
    };
    // libvterm expects a character that is already shifted and ignores Shift except with the
    // space, hence 'a' with Shift stays 61. Ctrl keeps the low five bits of a letter: 'a' is 61
    // and gives 01. '6' and '-' count as the keys that carry ^ and _, so they give 1E and 1F,
    // while Ctrl with '1', '2' or the space gives nothing. Alt gives the scan code of the key, the
    // same for 'a' and 'A'; the digits run from 78 for '1' to 81 for '0'.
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
        {U'é', none, ""},    {U'ü', none, ""},    {U'½', none, ""},          {U'€', none, ""},
        {U'─', none, ""},    {U'☺', none, ""},    {U'😀', none, ""},
    };
    for (const row& r : rows) {
        std::string seq = vk.unichar(r.c, r.mod);
        EXPECT_EQ(hex(decode(seq)), r.want)
            << "char " << std::hex << uint32_t(r.c) << " mod " << r.mod << " sent " << hex(seq);
        // Exactly one report is expected for a character from 80h up, holding its code point, and
        // none for ASCII, even where the key itself is dropped, as with Ctrl-2.
        std::vector<char32_t> want_reports;
        if (r.c >= 0x80) want_reports.push_back(r.c);
        EXPECT_EQ(unavailable, want_reports) << "char " << std::hex << uint32_t(r.c);
    }
    // The same character with Alt must leave both the output and the reports empty, so it is told
    // apart from the typed one.
    std::string alt_e = vk.unichar(U'é', alt);
    EXPECT_EQ(hex(decode(alt_e)), "") << hex(alt_e);
    EXPECT_TRUE(unavailable.empty());
}

TEST(KeyDecode, RecordedTerminalForms) {
    struct row {
        const char* source;
        // A hex escape in C++ takes every hex digit that follows, so "\x1ba" would be one
        // character. Where the byte after ESC is a digit or a letter from a to f, the literal is
        // split in two.
        const char* bytes;
        const char* want;
    };
    // The modifier number in these sequences is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4. In
    // "1;5P" 5 - 1 = 4 is Ctrl, so F1 gives 5E; in "1;6P" 5 is Ctrl with Shift and gives 5E as
    // well. Num Lock adds 128, so 133 - 1 = 132 still has to read as Ctrl. In the modifyOtherKeys
    // form the third number is the character: 105 is 'i', and with Ctrl it gives 09.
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
        {"screen M-BSpace", "\x1b\x7f", ""},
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
        {"xterm 8-bit Alt in UTF-8 is the letter, which no document holds", "\xc3\xa1", ""},
        {"xterm 8-bit M-9", "\xb9", "00 80"},
        {"xterm 8-bit M-a then x", "\xe1x", "00 1E 78"},
        {"xterm keypad application 5", "\x1bOu", "35"},
        {"xterm keypad application Enter", "\x1bOM", "0D"},
        {"linux F1", "\x1b[[A", "00 3B"},
        {"linux F5", "\x1b[[E", "00 3F"},
        {"linux F6", "\x1b[17~", "00 40"},
        {"linux S-F3", "\x1b[25~", "00 56"},
        {"linux S-F4", "\x1b[26~", "00 57"},
        {"linux S-F5", "\x1b[28~", "00 58"},
        {"linux S-F6", "\x1b[29~", "00 59"},
        {"linux S-F7", "\x1b[31~", "00 5A"},
        {"linux S-F10", "\x1b[34~", "00 5D"},
        {"linux keypad 5", "\x1b[G", ""},
        {"rxvt F1", "\x1b[11~", "00 3B"},
        {"rxvt C-F1", "\x1b[11^", "00 5E"},
        {"rxvt C-S-F3", "\x1b[25^", "00 60"},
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
    // All rows run with decode's default, kt_xterm, even those named after the Linux console or
    // rxvt. A form belongs in this table only if it is understood without knowing the terminal;
    // the others go in the next test.
    for (const row& r : rows)
        EXPECT_EQ(hex(decode(r.bytes)), r.want) << r.source;
}

// Forms whose meaning depends on the terminal, from the terminals' own
// documentation and terminfo entries (kf11 and up, the Alt forms sent as ESC
// and the key's sequence), and from xterm's modifyOtherKeys. Shift-F1 and
// Shift-F2 of the Linux console share their bytes with F11 and F12 of the
// others; rxvt sends Alt as an ESC before the key's own sequence.
TEST(KeyDecode, TerminalDependentForms) {
    using term::kt_linux, term::kt_rxvt, term::kt_xterm;
    struct row {
        uint8_t terminal;
        const char* source;
        const char* bytes;
        const char* want;
    };
    // The same bytes appear under several families on purpose: "[23~" is 00 54 for kt_linux but
    // nothing for kt_xterm and kt_rxvt, while "[25~" is Shift-F3 for both kt_linux and kt_rxvt. In
    // rxvt the last character carries the modifier: ^ is Ctrl, $ is Shift and @ is both. "[34^" is
    // thus Shift-F10 with Ctrl, and as Ctrl wins it gives 5E + 9 = 67. An ESC in front makes it
    // Alt, which wins over the rest: ESC and "[25~" give 68 + 2 = 6A.
    const row rows[] = {
        {kt_linux, "linux kf11 (S-F1)", "\x1b[23~", "00 54"},
        {kt_linux, "linux kf12 (S-F2)", "\x1b[24~", "00 55"},
        {kt_linux, "linux kf13 (S-F3)", "\x1b[25~", "00 56"},
        {kt_linux, "linux kf20 (S-F10)", "\x1b[34~", "00 5D"},
        {kt_linux, "linux kf1", "\x1b[[A", "00 3B"},
        {kt_linux, "linux M-F1 with the ESC prefix", "\x1b\x1b[[A", "00 68"},
        {kt_linux, "linux M-BSpace", "\x1b\x7f", ""},
        {kt_linux, "linux M-a",
         "\x1b"
         "a",
         "00 1E"},
        {kt_xterm, "xterm kf11", "\x1b[23~", ""},
        {kt_xterm, "xterm kf12", "\x1b[24~", ""},
        {kt_xterm, "xterm kf23 (S-F11)", "\x1b[23;2~", ""},
        {kt_xterm, "xterm kf35 (C-F11)", "\x1b[23;5~", ""},
        {kt_xterm, "xterm M-F12", "\x1b[24;3~", ""},
        {kt_xterm, "xterm kf13 (S-F1)", "\x1b[1;2P", "00 54"},
        {kt_xterm, "xterm kf14 (S-F2)", "\x1b[1;2Q", "00 55"},
        {kt_xterm, "xterm kf22 (S-F10)", "\x1b[21;2~", "00 5D"},
        {kt_xterm, "xterm M-F1", "\x1b[1;3P", "00 68"},
        {kt_xterm, "xterm M-Return (metaSendsEscape)", "\x1b\r", ""},
        {kt_xterm, "xterm M-BSpace (metaSendsEscape)", "\x1b\x7f", ""},
        {kt_xterm, "xterm M-Tab", "\x1b\t", ""},
        {kt_xterm, "xterm modifyOtherKeys C-Return", "\x1b[27;5;13~", "0A"},
        {kt_xterm, "xterm modifyOtherKeys C-minus", "\x1b[27;5;45~", "1F"},
        {kt_xterm, "xterm modifyOtherKeys M-BSpace", "\x1b[27;3;127~", ""},
        {kt_xterm, "xterm modifyOtherKeys C-2", "\x1b[27;5;50~", ""},
        {kt_xterm, "VTE kf11", "\x1b[23~", ""},
        {kt_xterm, "VTE S-F1", "\x1b[1;2P", "00 54"},
        {kt_xterm, "VTE khome", "\x1bOH", "00 47"},
        {kt_xterm, "VTE M-BSpace", "\x1b\x7f", ""},
        {kt_xterm, "tmux kf11", "\x1b[23~", ""},
        {kt_xterm, "tmux kf13 (S-F1)", "\x1b[1;2P", "00 54"},
        {kt_xterm, "tmux M-Enter", "\x1b\r", ""},
        {kt_xterm, "tmux extended keys C-Enter", "\x1b[27;5;13~", "0A"},
        {kt_xterm, "tmux extended keys C-Enter, CSI u form", "\x1b[13;5u", "0A"},
        {kt_xterm, "screen kf12", "\x1b[24~", ""},
        {kt_xterm, "screen M-BSpace", "\x1b\x7f", ""},
        {kt_rxvt, "rxvt kf11", "\x1b[23~", ""},
        {kt_rxvt, "rxvt kf12", "\x1b[24~", ""},
        {kt_rxvt, "rxvt kf13 (S-F3)", "\x1b[25~", "00 56"},
        {kt_rxvt, "rxvt kf20 (S-F10)", "\x1b[34~", "00 5D"},
        {kt_rxvt, "rxvt kf21 (S-F11)", "\x1b[23$", ""},
        {kt_rxvt, "rxvt kf33 (C-F11)", "\x1b[23^", ""},
        {kt_rxvt, "rxvt kf44 (C-S-F12)", "\x1b[24@", ""},
        {kt_rxvt, "rxvt kf23 (C-F1)", "\x1b[11^", "00 5E"},
        {kt_rxvt, "rxvt kf42 (C-S-F10)", "\x1b[34^", "00 67"},
        {kt_rxvt, "rxvt M-F1", "\x1b\x1b[11~", "00 68"},
        {kt_rxvt, "rxvt M-F5", "\x1b\x1b[15~", "00 6C"},
        {kt_rxvt, "rxvt M-F10", "\x1b\x1b[21~", "00 71"},
        {kt_rxvt, "rxvt M-C-F1", "\x1b\x1b[11^", "00 68"},
        {kt_rxvt, "rxvt M-S-F3", "\x1b\x1b[25~", "00 6A"},
        {kt_rxvt, "rxvt M-F11", "\x1b\x1b[23~", ""},
        {kt_rxvt, "rxvt M-Up", "\x1b\x1b[A", ""},
        {kt_rxvt, "rxvt M-S-Up", "\x1b\x1b[a", ""},
        {kt_rxvt, "rxvt M-C-Up", "\x1b\x1bOa", ""},
        {kt_rxvt, "rxvt M-Home", "\x1b\x1b[7~", ""},
        {kt_rxvt, "rxvt M-Delete", "\x1b\x1b[3~", ""},
        {kt_rxvt, "rxvt M-S-Tab", "\x1b\x1b[Z", ""},
        {kt_rxvt, "rxvt M-Return", "\x1b\r", ""},
        {kt_rxvt, "rxvt M-BSpace", "\x1b\x7f", ""},
        {kt_rxvt, "rxvt M-KP_Enter", "\x1b\x1bOM", ""},
        {kt_rxvt, "rxvt M-Escape is two Escapes", "\x1b\x1b", "1B 1B"},
    };
    for (const row& r : rows)
        EXPECT_EQ(hex(decode(r.bytes, true, r.terminal)), r.want) << r.source;
}

TEST(KeyDecode, TerminalFamilyFromTerm) {
    struct row {
        const char* term;
        uint8_t want;
    };
    // Names with a suffix count with their family, as "linux-16color" does. A name of no known
    // family, or no name at all, falls back to kt_xterm, so the function always has an answer.
    const row rows[] = {
        {"linux", term::kt_linux},
        {"linux-16color", term::kt_linux},
        {"rxvt-unicode-256color", term::kt_rxvt},
        {"rxvt", term::kt_rxvt},
        {"xterm-256color", term::kt_xterm},
        {"tmux-256color", term::kt_xterm},
        {"screen", term::kt_xterm},
        {"vt220", term::kt_xterm},
        {"", term::kt_xterm},
        {nullptr, term::kt_xterm},
    };
    for (const row& r : rows)
        EXPECT_EQ(term::key_terminal_of(r.term), r.want) << (r.term ? r.term : "(unset)");

    // modifyOtherKeys is asked of xterm-like terminals and tmux only: the
    // others may take the request for a change of rendition.
    struct mok_row {
        const char* term;
        const char* tmux;
        int want;
    };
    // The name "screen" alone is not enough to ask, because tmux may use it as well as GNU screen;
    // a TMUX value decides. A null name must be accepted and gives 0.
    const mok_row moks[] = {
        {"xterm", nullptr, 1},         {"xterm-256color", "", 1},
        {"tmux-256color", nullptr, 1}, {"screen", "/tmp/tmux-0/default,1,0", 1},
        {"screen", nullptr, 0},        {"linux", nullptr, 0},
        {"rxvt-unicode", nullptr, 0},  {"dumb", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    for (const mok_row& r : moks)
        EXPECT_EQ(term::key_modify_other_keys(r.term, r.tmux), r.want)
            << (r.term ? r.term : "(unset)") << " TMUX=" << (r.tmux ? r.tmux : "(unset)");
}

TEST(KeyDecode, LoneEscapeWaitsForSilence) {
    term::key_decoder d{};
    uint8_t out[term::key_out_max];
    // -1 means that nothing is pending and the caller may wait for input without a limit.
    EXPECT_EQ(term::key_deadline(d), -1);
    EXPECT_EQ(term::key_feed(d, 0x1B, out), 0);
    EXPECT_EQ(term::key_deadline(d), term::key_esc_ms);
    // One millisecond short of the limit gives nothing and must leave the Escape pending, since
    // the next line still expects it. The limit itself is enough.
    EXPECT_EQ(term::key_silence(d, term::key_esc_ms - 1, out), 0);
    ASSERT_EQ(term::key_silence(d, term::key_esc_ms, out), 1);
    EXPECT_EQ(out[0], 0x1B);
    EXPECT_EQ(term::key_deadline(d), -1);
    // The Escape has been handed out, so a further silence, however long, must not give it again.
    EXPECT_EQ(term::key_silence(d, 5000, out), 0);
    // A sequence that completes does not wait.
    for (char c : std::string_view("\x1b[A"))
        term::key_feed(d, uint8_t(c), out);
    // The final A completed the Up arrow, so no wait is left over from its ESC.
    EXPECT_EQ(term::key_deadline(d), -1);
}

TEST(KeyDecode, EscDelayIsReadAsNcursesReadsIt) {
    struct row {
        const char* value;
        int want;
    };
    // The whole value has to be a number that is not negative: "25ms" and "-5" fall back to the
    // default instead of being read in part. "0" is a valid wait and is not taken for unset.
    // Values above the limit are cut to key_esc_max_ms, and so is one too long for any integer
    // type, which must not wrap round.
    const row rows[] = {
        {nullptr, term::key_esc_ms},
        {"", term::key_esc_ms},
        {"300", 300},
        {"0", 0},
        {"25ms", term::key_esc_ms},
        {"-5", term::key_esc_ms},
        {"99999999999999999999", term::key_esc_max_ms},
        {"5001", term::key_esc_max_ms},
    };
    for (const row& r : rows)
        EXPECT_EQ(term::key_esc_delay(r.value), r.want) << (r.value ? r.value : "(unset)");
    // The decoder waits as long as it was told, and a reset keeps the wait.
    term::key_decoder d{};
    // Set directly in the decoder, and different from the default that decode relies on, so the
    // deadlines below show which of the two is used.
    d.esc_ms = 300;
    uint8_t out[term::key_out_max];
    term::key_feed(d, 0x1B, out);
    term::key_feed(d, '[', out);
    // The wait is the same in the middle of a sequence as after a lone ESC. At 299 ms the open
    // "ESC [" survives, so the B that follows still completes it and gives the two bytes 00 50.
    EXPECT_EQ(term::key_deadline(d), 300);
    EXPECT_EQ(term::key_silence(d, 299, out), 0);
    EXPECT_EQ(term::key_feed(d, 'B', out), 2); // still the Down arrow
    EXPECT_EQ(out[1], 0x50);
    term::key_reset(d);
    term::key_feed(d, 0x1B, out);
    EXPECT_EQ(term::key_deadline(d), 300);
    ASSERT_EQ(term::key_silence(d, 300, out), 1);
    EXPECT_EQ(out[0], 0x1B);
}

TEST(KeyDecode, Latin1AltFormsAndMultiplexers) {
    struct form_row {
        char32_t u;
        uint8_t want;
    };
    // The form is the code less 80h, with capitals made small: E8 gives 68, 'h', and C8 gives 48,
    // 'H', which also becomes 'h'. The zeros are codes whose remainder is no key with an Alt code
    // (E0 is a backquote, A0 a space, FB a brace) and codes outside the upper half of Latin-1,
    // among them a plain 'h'.
    const form_row forms[] = {
        {0xE8, 'h'}, {0xC8, 'h'}, {0xB1, '1'}, {0xB0, '0'}, {0xAD, '-'}, {0xBD, '='},
        {0xE0, 0},   {0xA0, 0},   {0xFB, 0},   {0x9F, 0},   {0x100, 0},  {'h', 0},
    };
    for (const form_row& r : forms)
        EXPECT_EQ(term::key_alt_form(r.u), r.want) << std::hex << uint32_t(r.u);
    struct mux_row {
        const char *tmux, *sty, *term;
        uint8_t want;
    };
    // The order of the checks matters where both are present: TMUX wins over STY, as the second
    // row shows. Without either, a terminal name that begins with "screen" still counts as GNU
    // screen. All three may be null.
    const mux_row muxes[] = {
        {"/tmp/tmux-0/default,1,0", nullptr, "screen", term::mux_tmux},
        {"/tmp/tmux-0/default,1,0", "1.pts", "xterm", term::mux_tmux},
        {nullptr, "1234.pts-0.host", "xterm", term::mux_screen},
        {"", nullptr, "screen.xterm-256color", term::mux_screen},
        {nullptr, "", "xterm-256color", term::mux_none},
        {nullptr, nullptr, nullptr, term::mux_none},
    };
    for (const mux_row& r : muxes)
        EXPECT_EQ(term::kbd_mux_of(r.tmux, r.sty, r.term), r.want) << (r.term ? r.term : "-");
}

TEST(KeyDecode, MouseReportsInSgrForm) {
    struct row {
        const char* what;
        const char* bytes;
        int scan; // -1: no key
        // Counted from 0, while the report counts from 1: "12;8" is column 11, row 7. In the rows
        // without a key they are only fillers and are not compared.
        int col, row;
    };
    // The capital M at the end is a press and the small m a release. Only the plain first button
    // and the two wheel codes give a key; added bits, such as 16 for Ctrl or 32 for motion, make
    // it another number and no key. A report must have exactly three numbers, and a position of 0
    // is refused because it would become -1.
    const row rows[] = {
        {"a press of the first button", "\x1b[<0;12;8M", term::key_mouse_click, 11, 7},
        {"its release gives nothing", "\x1b[<0;12;8m", -1, 0, 0},
        {"the wheel up", "\x1b[<64;1;1M", term::key_mouse_wheel_up, 0, 0},
        {"the wheel down", "\x1b[<65;80;50M", term::key_mouse_wheel_down, 79, 49},
        {"the middle button", "\x1b[<1;5;5M", -1, 0, 0},
        {"a drag (motion)", "\x1b[<32;5;5M", -1, 0, 0},
        {"a Ctrl-click", "\x1b[<16;5;5M", -1, 0, 0},
        {"cell 0 is no cell", "\x1b[<0;0;5M", -1, 0, 0},
        {"two numbers only", "\x1b[<0;5M", -1, 0, 0},
        {"four numbers", "\x1b[<0;5;5;5M", -1, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Fed by hand and not through decode, because the position is read from the decoder's own
        // fields once the bytes are in.
        term::key_decoder d{};
        uint8_t out[term::key_out_max];
        std::string got;
        for (const char* c = r.bytes; *c; ++c) {
            const int n = term::key_feed(d, uint8_t(*c), out);
            got.append(reinterpret_cast<char*>(out), size_t(n));
        }
        // A refused report must give no bytes and must not raise mouse_new either, or the caller
        // would act on a position that belongs to no key.
        if (r.scan < 0) {
            EXPECT_EQ(got, "");
            EXPECT_EQ(d.mouse_new, 0);
            continue;
        }
        // A mouse event arrives like any extended key, as a zero byte and a code. The string is
        // built from a count and a character because a literal would end at the zero.
        EXPECT_EQ(got, std::string(1, '\0') + char(r.scan));
        EXPECT_EQ(d.mouse_new, 1);
        EXPECT_EQ(d.mouse_col, r.col);
        EXPECT_EQ(d.mouse_row, r.row);
    }
    struct term_row {
        const char *term, *tmux;
        int want;
    };
    // The name "rxvt" alone is refused while "rxvt-unicode-256color" is accepted, so the two must
    // not be joined under one prefix. As with modifyOtherKeys, "screen" counts only when TMUX is
    // set.
    const term_row terms[] = {
        {"xterm", nullptr, 1},
        {"xterm-256color", nullptr, 1},
        {"tmux-256color", nullptr, 1},
        {"screen", "/tmp/tmux-0/default,1,0", 1},
        {"rxvt-unicode-256color", nullptr, 1},
        {"screen", nullptr, 0},
        {"linux", nullptr, 0},
        {"vt100", nullptr, 0},
        {"rxvt", nullptr, 0},
        {"dumb", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    for (const term_row& r : terms)
        EXPECT_EQ(term::key_mouse_terminal(r.term, r.tmux), r.want) << (r.term ? r.term : "-");
}

TEST(KeyDecode, EscapeAndBrokenSequences) {
    struct row {
        const char* what;
        const char* bytes;
        const char* want;
        // False checks what comes out at once, true what is there after the Escape timeout; the
        // same bytes appear with both where the wait itself is the point.
        bool settle;
    };
    // A broken sequence is thrown away, but the byte that broke it counts by itself: "ESC [ 1 ; 5"
    // and Return give 0D. Of three ESCs before "[A" the first is a key, 1B, and the other two make
    // Alt-Up. A complete but unknown sequence is swallowed up to its last character, which the x
    // shows: only 78 may follow. E1 can be Alt-a or the start of a UTF-8 character, so it waits;
    // C3 followed by x cannot be UTF-8 and becomes Alt-C, 00 2E, then 78.
    const row rows[] = {
        {"ESC then at once Ctrl-C is Alt-Ctrl-C, dropped", "\x1b\x03", "", false},
        {"ESC then at once Return is Alt-Return, dropped", "\x1b\r", "", false},
        {"ESC ESC waits for a sequence", "\x1b\x1b", "", false},
        {"ESC ESC after the timeout", "\x1b\x1b", "1B 1B", true},
        {"ESC ESC ESC after the timeout", "\x1b\x1b\x1b", "1B 1B 1B", true},
        {"ESC then at once a cursor key is Alt-Up, dropped", "\x1b\x1b[A", "", false},
        {"Escape, then Alt-Up", "\x1b\x1b\x1b[A", "1B", false},
        {"Escape, then Alt-a",
         "\x1b\x1b"
         "a",
         "1B 00 1E", false},
        {"ESC ESC O alone is Escape and Alt-O", "\x1b\x1bO", "1B 00 18", true},
        {"Escape just before a paste", "\x1b\x1b[200~x\x1b[201~", "1B 78", false},
        {"ESC O alone is Alt-O", "\x1bO", "00 18", true},
        {"ESC O then Ctrl-A", "\x1bO\x01", "00 18 01", false},
        {"ESC [ alone is Alt-[, dropped", "\x1b[", "", true},
        {"cut off by Return", "\x1b[1;5\r", "0D", false},
        {"cut off by ESC", "\x1b[1;\x1b[B", "00 50", false},
        {"device report", "\x1b[?1;2cx", "78", false},
        {"focus event", "\x1b[Ix", "78", false},
        {"overlong sequence", "\x1b[11111111111111111111111111111111111111;5Px", "78", false},
        {"unknown tilde code", "\x1b[99~x", "78", false},
        {"UTF-8 e acute, which no document holds", "\xc3\xa9", "", false},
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
    // The length is given because a conversion from const char* would stop at the zero byte and
    // test an empty input. The zero gives no key, so it can never be taken for the start of an
    // extended one.
    EXPECT_EQ(hex(decode(std::string_view("\0x", 2))), "78");
}

TEST(KeyDecode, PasteArrivesAsTextOnly) {
    struct row {
        const char* what;
        const char* bytes;
        const char* want;
    };
    // CR LF, a lone LF and a lone CR each give one 0D, so "e CR CR LF f" is 65 0D 0D 66. Inside a
    // paste ESC is dropped and what follows is text: "ESC [ A" leaves 5B 41. When a closing
    // bracket begins but does not go on, the bytes held back are given as text, here "[20", and
    // the ESC that interrupted it may start the real one. After the bracket keys count as keys
    // again: 00 48 and 13.
    const row rows[] = {
        {"line ends and tabs", "\x1b[200~a\r\nb\tc\nd\re\r\r\nf\x1b[201~",
         "61 0D 62 09 63 0D 64 0D 65 0D 0D 66"},
        {"a cursor key inside", "\x1b[200~\x1b[A\x1b[201~", "5B 41"},
        {"control bytes dropped", "\x1b[200~\x03\x0f\x13\x1a\x7f\x08\x1b\x1bx\x1b[201~", "78"},
        {"a second opening bracket", "\x1b[200~\x1b[200~\x1b[201~", "5B 32 30 30 7E"},
        {"a near closing bracket", "\x1b[200~\x1b[20\x1b[201~", "5B 32 30"},
        {"high bytes are not Alt", "\x1b[200~\xe1x\xb9\x1b[201~", "78"},
        {"keys after the paste", "\x1b[200~x\x1b[201~\x1b[A\x13", "78 00 48 13"},
    };
    for (const row& r : rows)
        EXPECT_EQ(hex(decode(r.bytes)), r.want) << r.what;
    // Several key sequences in one paste: each loses its ESC and keeps the rest as text, CR LF
    // becomes one 0D, and the control bytes 0F and 17 vanish. None of them may start the extended
    // key that it would be outside a paste.
    std::string big = "\x1b[200~";
    for (char c : std::string_view("\x1b[5;5~\x1b"
                                   "a\x1bOP\r\n\x0f\x17"))
        big += c;
    EXPECT_EQ(hex(decode(big + "\x1b[201~")), "5B 35 3B 35 7E 61 4F 50 0D");
}

// Pasted characters beyond ASCII take their plain form, and one report at
// the end of the paste counts those changed and those dropped. The expected
// bytes are written out by hand from the rules: curly quotes straight, en
// dash "-", em dash "--", ellipsis "...", accents off, no-break space the
// hard space 1Dh, the euro sign "EUR", an emoji (no plain form) dropped.
TEST(KeyDecode, PasteBringsTextToItsPlainForm) {
    const std::string para = "\x1b[200~"
                             "\u201CCaf\u00E9 cr\u00E8me\u201D \u2013 it\u2019s "
                             "na\u00EFve \u2014 wait\u2026 \U0001F600 5\u00A0\u20AC\r\n"
                             "Z\u00FCrich, S\u00E3o Paulo.\x1b[201~";
    // The literal is split after \x1d because the E of "EUR" would be read as another hex digit.
    // The two spaces before the 5 are those on either side of the dropped emoji.
    const std::string want = "\"Cafe creme\" - it's naive -- wait...  5\x1d"
                             "EUR\rZurich, Sao Paulo.";
    EXPECT_EQ(hex(decode(para)), hex(want));
    // Changed: the two curly quotes, e acute, e grave, en dash, apostrophe,
    // i diaeresis, em dash, ellipsis, the no-break space, euro, u umlaut and
    // a tilde: 13. Dropped: the emoji.
    ASSERT_EQ(paste_reports.size(), 1u);
    EXPECT_EQ(paste_reports[0], std::make_pair(13, 1));
    // The dropped emoji is counted in the paste's report and must not be reported again as a
    // refused key.
    EXPECT_TRUE(unavailable.empty());

    // Run only for its reports. It also shows that turning CR LF into CR does not count as a
    // change.
    decode("\x1b[200~plain text\r\n\x1b[201~");
    EXPECT_TRUE(paste_reports.empty()) << "nothing changed, nothing to report";
    // FF never occurs in UTF-8, and C3 lacks its second byte; the x that shows this must not be
    // lost along with it. Both count as dropped and none as changed, hence the pair 0, 2.
    EXPECT_EQ(hex(decode("\x1b[200~\xff\xc3x\x1b[201~")), "78");
    EXPECT_EQ(paste_reports, (std::vector<std::pair<int, int>>{{0, 2}}))
        << "bytes that are no UTF-8 are dropped and counted";
}

TEST(KeyDecode, PlainFormOfOneCharacter) {
    struct row {
        char32_t u;
        const char* want;
    };
    // One character may give several bytes, as sharp s gives "ss", or none where there is no plain
    // form. The box line U+2500 gives "-" here, although typed as a key it is refused: plain forms
    // are for pasted text.
    const row rows[] = {
        {U'a', "a"},      {U'\u00A0', "\x1d"}, {U'\u2018', "'"},    {U'\u201C', "\""},
        {U'\u00C5', "A"}, {U'\u00DF', "ss"},   {U'\u00C6', "AE"},   {U'\u2500', "-"},
        {U'\u0416', ""},  {U'\u4E2D', ""},     {U'\U0001F600', ""},
    };
    for (const row& r : rows) {
        uint8_t out[term::key_out_max];
        // The result is a count, zero for no form, and the string below is built from that count
        // rather than from a terminating zero.
        int n = term::key_plain_form(r.u, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), r.want)
            << std::hex << uint32_t(r.u);
    }
}

TEST(KeyDecode, UnclosedPasteEndsAfterLongSilence) {
    term::key_decoder d{};
    uint8_t out[term::key_out_max];
    for (char c : std::string_view("\x1b[200~ab"))
        term::key_feed(d, uint8_t(c), out);
    // An open paste waits by its own limit, key_paste_ms. The shorter Escape silence on the next
    // line must not end it, or a pause in the middle of a paste would turn the rest of the text
    // into keys.
    EXPECT_EQ(term::key_deadline(d), term::key_paste_ms);
    EXPECT_EQ(term::key_silence(d, term::key_esc_ms, out), 0);
    ASSERT_EQ(term::key_feed(d, 0x13, out), 0); // still pasting: Ctrl-S dropped
    // The long silence closes the paste without giving any bytes; a and b were already handed out
    // as they came in.
    EXPECT_EQ(term::key_silence(d, term::key_paste_ms, out), 0);
    EXPECT_EQ(term::key_deadline(d), -1);
    // The same byte that was dropped above is now the key Ctrl-S, which proves that the paste is
    // over.
    ASSERT_EQ(term::key_feed(d, 0x13, out), 1);
    EXPECT_EQ(out[0], 0x13);
}

} // namespace

namespace {

// Random byte streams: a paste of any content (without its closing bracket)
// gives text only, and no call ever fills the output array or splits an
// extended key.
TEST(KeyDecode, RandomInputKeepsTheRules) {
    // A fixed seed, so every run tests the same streams and a failure can be repeated.
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        // The arithmetic is unsigned and wraps at 32 bits by definition. The byte is taken from
        // bit 16 up because the low bits of such a generator repeat after a few steps.
        seed = seed * 1103515245 + 12345;
        return uint8_t(seed >> 16);
    };
    // Fragments of real sequences, since random bytes alone would seldom form one. The draw below
    // uses % 16, so the number of entries and that number have to be changed together. "[" is
    // listed twice and comes up twice as often.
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
        // The same body is decoded first as typed input and then as the content of a paste that is
        // never closed.
        for (bool pasted : {false, true}) {
            std::string in = pasted ? "\x1b[200~" + body : body;
            // The body may contain a closing bracket by chance. What follows it would be keys, for
            // which the text rule does not hold, so the pasted pass is skipped.
            if (pasted && in.find("\x1b[201~") != std::string::npos) continue;
            term::key_decoder d{};
            std::string got;
            for (char c : in) {
                int n = term::key_feed(d, uint8_t(c), out);
                // The count has to stay below the size of the array, not merely reach it, which
                // leaves at least one byte spare on each call.
                ASSERT_LT(n, term::key_out_max) << hex(in);
                for (int i = 0; i < n; ++i) {
                    // A zero byte starts an extended key, and its scan code must come from the
                    // same call. The ++i inside the check steps over that code, so it is not
                    // examined as a start itself.
                    if (out[i] == 0) {
                        ASSERT_LT(++i, n) << "split extended key in " << hex(in);
                    }
                }
                got.append(reinterpret_cast<char*>(out), size_t(n));
            }
            // Too short to end a paste, whose limit is key_paste_ms, so in the pasted pass
            // whatever is given here must still be text. The size rule holds for this call too.
            int n = term::key_silence(d, term::key_esc_ms, out);
            ASSERT_LT(n, term::key_out_max);
            // Typed input may rightly give control codes such as 1B or 03; only the pasted pass
            // goes on to the check of each byte.
            if (!pasted) continue;
            got.append(reinterpret_cast<char*>(out), size_t(n));
            // Unsigned, so that a byte from 80h up does not turn negative in the comparison with
            // 0x20.
            for (unsigned char c : got)
                ASSERT_TRUE(c == 0x09 || c == 0x0D || c >= 0x20)
                    << "byte " << int(c) << ": paste " << hex(in) << " gave " << hex(got);
        }
    }
}

} // namespace
