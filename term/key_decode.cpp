// Decodes the key sequences of xterm, tmux, GNU screen, rxvt, the Linux
// console and libvterm into DOS function 06h bytes; only the numbered keys
// 23 and 24 depend on the terminal family. Keys that DOS function 06h never
// delivered (F11, Ctrl-Up, Alt-arrows, Alt-Backspace ...) are dropped; the
// shifted grey keys give the plain key, as on the PC.
#include "term/key_decode.h"

#include "platform/translit.h"

namespace term {
namespace {

// st_esc2: ESC ESC, which is Alt with the sequence that follows at once, or
// two Escapes when nothing does.
enum : uint8_t { st_ground, st_esc, st_esc2, st_csi, st_ss3, st_linux, st_utf8 };

constexpr unsigned mod_shift = 1, mod_alt = 2 | 8 | 32, mod_ctrl = 4; // xterm bits (meta as Alt)

// The grey keys, in the order of the tables below.
enum nav : uint8_t { k_home, k_up, k_pgup, k_left, k_right, k_end, k_down, k_pgdn, k_ins, k_del };
constexpr uint8_t nav_scan[10] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
// With Ctrl; 0 where the PC has no such key.
constexpr uint8_t nav_ctrl_scan[10] = {0x77, 0, 0x84, 0x73, 0x74, 0x75, 0, 0x76, 0, 0};

constexpr uint8_t fkey_base = 0x3B, fkey_shift = 0x54, fkey_ctrl = 0x5E, fkey_alt = 0x68;

// Scan codes of the letter keys a to z, by their row on the keyboard.
constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// SS3 j to y: the numeric keypad in application mode.
constexpr char keypad_chars[] = "*+,-./0123456789";

constexpr char paste_close[] = "\x1b[201~";
constexpr uint8_t paste_close_len = 6;

struct sink {
    uint8_t* out;
    int n = 0;
    void put(uint8_t b) {
        if (n < key_out_max) out[n++] = b;
    }
    void ext(uint8_t scan) {
        if (n + 2 <= key_out_max) {
            out[n++] = 0;
            out[n++] = scan;
        }
    }
};

void step(key_decoder& d, uint8_t b, sink& s);

// Alt with a character: the letters, digits, minus and equals have scan
// codes; every other Alt combination is dropped.
void alt_key(uint8_t c, sink& s) {
    if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z')
        s.ext(letter_scan[c - 'a']);
    else if (c >= '1' && c <= '9')
        s.ext(uint8_t(0x78 + c - '1'));
    else if (c == '0')
        s.ext(0x81);
    else if (c == '-')
        s.ext(0x82);
    else if (c == '=')
        s.ext(0x83);
}

void nav_key(nav k, unsigned mods, sink& s) {
    if (mods & mod_alt) return;
    if (!(mods & mod_ctrl))
        s.ext(nav_scan[k]);
    else if (nav_ctrl_scan[k])
        s.ext(nav_ctrl_scan[k]);
}

// F1 to F10; Alt wins over Ctrl, Ctrl over Shift, as in the PC's BIOS.
void fkey(unsigned n, unsigned mods, sink& s) {
    uint8_t base = (mods & mod_alt)     ? fkey_alt
                   : (mods & mod_ctrl)  ? fkey_ctrl
                   : (mods & mod_shift) ? fkey_shift
                                        : fkey_base;
    s.ext(uint8_t(base + n - 1));
}

// A typed character that arrived as a code point (UTF-8 or a CSI u report).
// Documents hold 7-bit characters only, and the codes 80h-FFh of typed
// characters would read as extended keys, so one beyond ASCII is reported
// and gives nothing; with Alt it is a key the PC never had.
void unicode_char(key_decoder& d, char32_t u, bool alt) {
    if (!alt) d.refused = u;
}

// A pasted character beyond ASCII: its plain form, counted.
void paste_char(key_decoder& d, char32_t u, sink& s) {
    uint8_t plain[key_out_max];
    int n = key_plain_form(u, plain);
    if (n == 0) {
        ++d.paste_dropped;
        return;
    }
    ++d.paste_changed;
    for (int i = 0; i < n; ++i)
        s.put(plain[i]);
}

void paste_begin(key_decoder& d) {
    d.paste = 1;
    d.alt = 0;
    d.paste_cr = 0;
    d.paste_end = 0;
    d.paste_changed = 0;
    d.paste_dropped = 0;
}

void paste_finish(key_decoder& d) {
    d.paste = 0;
    d.paste_end = 0;
    d.paste_cr = 0;
    if (d.paste_changed || d.paste_dropped) d.paste_done = 1;
}

// A key with modifiers reported as a code point: CSI code;mods u and xterm's
// CSI 27;mods;code ~.
void other_key(key_decoder& d, unsigned code, unsigned mods, sink& s) {
    bool alt = mods & mod_alt, ctrl = mods & mod_ctrl, shift = mods & mod_shift;
    switch (code) {
    case 13:
        if (!alt) s.put(ctrl ? 0x0A : 0x0D);
        return;
    case 9:
        if (alt || ctrl) return;
        if (shift)
            s.ext(0x0F);
        else
            s.put(0x09);
        return;
    case 27:
        if (!alt && !ctrl) s.put(0x1B);
        return;
    case 8:
    case 127:
        if (!alt) s.put(ctrl ? 0x7F : 0x08);
        return;
    }
    if (alt) {
        if (code < 0x80) alt_key(uint8_t(code), s);
        return;
    }
    if (ctrl) {
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= '_' && code != '@'))
            s.put(uint8_t(code & 0x1F));
        else if (code == '6')
            s.put(0x1E);
        else if (code == '-')
            s.put(0x1F);
        return;
    }
    if (code >= 0x80)
        unicode_char(d, char32_t(code), false);
    else if (code >= 0x20 && code < 0x7F) {
        if (shift && code >= 'a' && code <= 'z') code -= 'a' - 'A';
        s.put(uint8_t(code));
    }
}

// The VT220 numbered keys, CSI n ~ (and rxvt's CSI n $, ^, @). 23 to 34 are
// F11 to F20: the Linux console sends them for Shift-F1 to F10, rxvt for
// Shift-F3 to F10 beyond its F11 and F12, xterm-like terminals 23 and 24 for
// F11 and F12 (whose modified forms carry a parameter).
void tilde_key(uint8_t terminal, unsigned n, unsigned mods, bool mod_param, sink& s) {
    switch (n) {
    case 1:
    case 7: nav_key(k_home, mods, s); return;
    case 2: nav_key(k_ins, mods, s); return;
    case 3: nav_key(k_del, mods, s); return;
    case 4:
    case 8: nav_key(k_end, mods, s); return;
    case 5: nav_key(k_pgup, mods, s); return;
    case 6: nav_key(k_pgdn, mods, s); return;
    }
    if (n >= 11 && n <= 15)
        fkey(n - 10, mods, s);
    else if (n >= 17 && n <= 21)
        fkey(n - 11, mods, s);
    else if (mod_param)
        return; // a modified F11 or F12 of xterm
    else if (n == 23 || n == 24) {
        if (terminal == kt_linux) fkey(n - 22, mods | mod_shift, s);
    } else if (n == 25 || n == 26)
        fkey(n - 22, mods | mod_shift, s);
    else if (n == 28 || n == 29)
        fkey(n - 23, mods | mod_shift, s);
    else if (n >= 31 && n <= 34)
        fkey(n - 24, mods | mod_shift, s);
}

// A cursor-key final letter common to CSI and SS3; false when f is none.
bool letter_key(uint8_t f, unsigned mods, sink& s) {
    switch (f) {
    case 'A': nav_key(k_up, mods, s); return true;
    case 'B': nav_key(k_down, mods, s); return true;
    case 'C': nav_key(k_right, mods, s); return true;
    case 'D': nav_key(k_left, mods, s); return true;
    case 'H': nav_key(k_home, mods, s); return true;
    case 'F': nav_key(k_end, mods, s); return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': fkey(f - 'P' + 1u, mods, s); return true;
    }
    return false;
}

// Splits the parameter bytes into numbers; sub-parameters after ':' are
// skipped. Returns the count; a missing number is 0.
int parse_params(const key_decoder& d, unsigned p[4]) {
    int np = 0;
    p[0] = p[1] = p[2] = p[3] = 0;
    if (d.len == 0) return 0;
    bool sub = false;
    np = 1;
    for (unsigned i = 0; i < d.len; ++i) {
        uint8_t c = d.seq[i];
        if (c == ';') {
            sub = false;
            if (np < 4)
                ++np;
            else
                return -1;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9') {
            if (!sub && p[np - 1] < 100000) p[np - 1] = p[np - 1] * 10 + (c - '0');
        } else {
            return -1; // private markers and intermediates: reports, not keys
        }
    }
    return np;
}

unsigned mods_of(unsigned param) {
    return param > 1 ? (param - 1) & (mod_shift | mod_alt | mod_ctrl) : 0;
}

// CSI < b ; x ; y M (a press) or m (a release): the mouse in xterm's SGR form.
void mouse_report(key_decoder& d, uint8_t f, sink& s) {
    unsigned v[3] = {0, 0, 0};
    unsigned n = 0;
    for (unsigned i = 1; i < d.len; ++i) {
        const uint8_t c = d.seq[i];
        if (c == ';') {
            if (++n == 3) return;
        } else if (c >= '0' && c <= '9') {
            if (v[n] < 100000) v[n] = v[n] * 10 + (c - '0');
        } else {
            return;
        }
    }
    if (n != 2 || f != 'M' || v[1] == 0 || v[2] == 0 || v[1] > 256 || v[2] > 256) return;
    uint8_t scan = 0;
    if (v[0] == 0)
        scan = key_mouse_click;
    else if (v[0] == 64)
        scan = key_mouse_wheel_up;
    else if (v[0] == 65)
        scan = key_mouse_wheel_down;
    if (!scan) return;
    d.mouse_new = 1;
    d.mouse_col = uint8_t(v[1] - 1);
    d.mouse_row = uint8_t(v[2] - 1);
    s.ext(scan);
}

void csi_final(key_decoder& d, uint8_t f, sink& s) {
    if (d.len > 0 && d.seq[0] == '<') {
        mouse_report(d, f, s);
        return;
    }
    unsigned p[4];
    int np = parse_params(d, p);
    if (np < 0) return;
    unsigned alt = d.alt ? mod_alt : 0;
    unsigned mods = (np >= 2 ? mods_of(p[1]) : 0) | alt;
    if (letter_key(f, mods, s)) return;
    switch (f) {
    case 'Z': // Shift-Tab
        if (!alt) s.ext(0x0F);
        return;
    case 'a': nav_key(k_up, mods | mod_shift, s); return; // rxvt's shifted arrows
    case 'b': nav_key(k_down, mods | mod_shift, s); return;
    case 'c': nav_key(k_right, mods | mod_shift, s); return;
    case 'd': nav_key(k_left, mods | mod_shift, s); return;
    case 'u': other_key(d, p[0], mods, s); return;
    case '~':
        if (p[0] == 200) {
            if (alt) s.put(0x1B); // an Escape just before the paste
            paste_begin(d);
        } else if (p[0] == 27 && np >= 3) {
            other_key(d, p[2], mods, s);
        } else {
            tilde_key(d.terminal, p[0], mods, np >= 2, s);
        }
        return;
    case '$': tilde_key(d.terminal, p[0], mods | mod_shift, false, s); return;
    case '^': tilde_key(d.terminal, p[0], mods | mod_ctrl, false, s); return;
    case '@': tilde_key(d.terminal, p[0], mods | mod_ctrl | mod_shift, false, s); return;
    }
}

void ss3_final(key_decoder& d, uint8_t f, sink& s) {
    unsigned p[4];
    int np = parse_params(d, p);
    if (np < 0) return;
    unsigned mods = np == 1 ? mods_of(p[0]) : np >= 2 ? mods_of(p[1]) : 0;
    if (d.alt) mods |= mod_alt;
    if (letter_key(f, mods, s)) return;
    if (f >= 'a' && f <= 'd') { // rxvt's Ctrl with the arrows
        constexpr nav arrows[4] = {k_up, k_down, k_right, k_left};
        nav_key(arrows[f - 'a'], mods | mod_ctrl, s);
    } else if (mods & mod_alt) {
        return; // Alt with the keypad was the PC's character entry
    } else if (f == 'M') {
        s.put(0x0D);
    } else if (f == 'X') {
        s.put('=');
    } else if (f >= 'j' && f <= 'y') {
        s.put(uint8_t(keypad_chars[f - 'j']));
    }
}

// The first byte of a UTF-8 character, or a high-bit byte of a terminal that
// sends Alt as bit 7.
void utf_start(key_decoder& d, uint8_t b, sink& s) {
    unsigned need = utf8_need(b);
    if (need == 0) {
        if (d.paste)
            ++d.paste_dropped;
        else
            alt_key(uint8_t(b & 0x7F), s);
        return;
    }
    d.state = st_utf8;
    d.utf[0] = b;
    d.utf_len = 1;
    d.utf_need = uint8_t(need);
}

// A UTF-8 character that did not complete: UTF-8 wins where it can, so only
// now is its first byte taken as an 8-bit Alt key (never inside a paste).
void utf_fail(key_decoder& d, sink& s) {
    d.state = st_ground;
    d.utf_need = 0;
    if (d.paste)
        ++d.paste_dropped;
    else if (!d.alt)
        alt_key(uint8_t(d.utf[0] & 0x7F), s);
    d.alt = 0;
}

void utf_step(key_decoder& d, uint8_t b, sink& s) {
    if (!utf8_continues(d.utf, d.utf_len, b)) {
        utf_fail(d, s);
        step(d, b, s);
        return;
    }
    d.utf[d.utf_len++] = b;
    if (--d.utf_need) return;
    d.state = st_ground;
    char32_t u = utf8_value(d.utf, d.utf_len);
    if (d.paste)
        paste_char(d, u, s);
    else
        unicode_char(d, u, d.alt);
    d.alt = 0;
}

// Inside a paste: text only. Line ends (CR, LF, CR LF) become Return, tabs
// stay, ESC and every other control byte is dropped, characters beyond ASCII
// take their plain form.
void paste_step(key_decoder& d, uint8_t b, sink& s) {
    if (d.paste_end) {
        if (b == uint8_t(paste_close[d.paste_end])) {
            if (++d.paste_end == paste_close_len) paste_finish(d);
            return;
        }
        // Not the closing bracket: what followed the ESC is pasted text.
        unsigned matched = d.paste_end;
        d.paste_end = 0;
        for (unsigned i = 1; i < matched; ++i)
            paste_step(d, uint8_t(paste_close[i]), s);
        step(d, b, s);
        return;
    }
    bool after_cr = d.paste_cr;
    d.paste_cr = 0;
    if (b == 0x1B)
        d.paste_end = 1;
    else if (b == '\r') {
        s.put(0x0D);
        d.paste_cr = 1;
    } else if (b == '\n') {
        if (!after_cr) s.put(0x0D);
    } else if (b == '\t')
        s.put(0x09);
    else if (b >= 0x20 && b < 0x7F)
        s.put(b);
    else if (b >= 0x80)
        utf_start(d, b, s);
}

bool is_control(uint8_t b) {
    return b < 0x20 || b >= 0x7F;
}

// ESC O that nothing completed: Alt-O, after a lone Escape when it was ESC ESC O.
void lone_ss3(const key_decoder& d, sink& s) {
    if (d.alt) s.put(0x1B);
    alt_key('O', s);
}

void step(key_decoder& d, uint8_t b, sink& s) {
    if (d.state == st_utf8) {
        utf_step(d, b, s);
        return;
    }
    if (d.paste) {
        paste_step(d, b, s);
        return;
    }
    switch (d.state) {
    case st_ground:
        d.alt = 0;
        if (b == 0x1B)
            d.state = st_esc;
        else if (b == 0x7F)
            s.put(0x08); // the terminal's Backspace
        else if (b >= 0x80)
            utf_start(d, b, s);
        else if (b != 0)
            s.put(b);
        return;
    case st_esc: // ESC and at once a key: that key with Alt
        d.alt = 0;
        if (b == '[' || b == 'O') {
            d.state = b == '[' ? st_csi : st_ss3;
            d.len = 0;
        } else if (b == 0x1B) {
            d.state = st_esc2;
        } else if (b >= 0x80) {
            d.state = st_ground;
            d.alt = 1;
            utf_start(d, b, s);
        } else {
            // Alt with Return, Backspace, Tab or a Ctrl key: none reached DOS.
            d.state = st_ground;
            if (!is_control(b)) alt_key(b, s);
        }
        return;
    case st_esc2:
        if (b == '[' || b == 'O') {
            d.state = b == '[' ? st_csi : st_ss3;
            d.alt = 1;
            d.len = 0;
        } else { // the first ESC was a lone Escape
            s.put(0x1B);
            d.state = st_esc;
            step(d, b, s);
        }
        return;
    case st_csi:
    case st_ss3:
        if (d.state == st_csi && d.len == 0 && b == '[') {
            d.state = st_linux;
        } else if (b >= 0x20 && b <= 0x3F && b != '$') {
            if (d.len < sizeof(d.seq))
                d.seq[d.len++] = b;
            else
                d.seq[sizeof(d.seq) - 1] = '?'; // too long: no key of ours
        } else if (b >= 0x24 && b <= 0x7E) {
            uint8_t st = d.state;
            d.state = st_ground;
            if (st == st_csi)
                csi_final(d, b, s);
            else
                ss3_final(d, b, s);
        } else { // a control byte cuts the sequence off; ESC O alone was Alt-O
            if (d.state == st_ss3 && d.len == 0) lone_ss3(d, s);
            d.state = st_ground;
            step(d, b, s);
        }
        return;
    case st_linux:
        d.state = st_ground;
        if (b >= 'A' && b <= 'E')
            fkey(b - 'A' + 1u, d.alt ? mod_alt : 0, s);
        else if (is_control(b))
            step(d, b, s);
        return;
    }
}

} // namespace

namespace {

bool starts_with(const char* s, const char* prefix) {
    if (!s) return false;
    for (; *prefix; ++prefix, ++s)
        if (*s != *prefix) return false;
    return true;
}

} // namespace

uint8_t key_terminal_of(const char* term) {
    if (starts_with(term, "linux")) return kt_linux;
    if (starts_with(term, "rxvt")) return kt_rxvt;
    return kt_xterm;
}

int key_mouse_terminal(const char* term, const char* tmux) {
    if (tmux && *tmux) return 1;
    constexpr const char* names[] = {"xterm", "tmux",  "rxvt-unicode", "alacritty",
                                     "foot",  "kitty", "wezterm",      "contour"};
    for (const char* n : names)
        if (starts_with(term, n)) return 1;
    return 0;
}

int key_modify_other_keys(const char* term, const char* tmux) {
    if (tmux && *tmux) return 1;
    return starts_with(term, "xterm") || starts_with(term, "tmux");
}

uint8_t key_alt_form(char32_t u) {
    if (u < 0xA0 || u > 0xFF) return 0;
    uint8_t c = uint8_t(u & 0x7F);
    if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
    const bool has_scan = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '=';
    return has_scan ? c : 0;
}

bool key_notice_take(key_decoder& d, key_notice& n) {
    if (d.refused) {
        n = {d.refused, 0, 0};
        d.refused = 0;
        return true;
    }
    if (!d.paste_done) return false;
    n = {0, d.paste_changed, d.paste_dropped};
    d.paste_done = 0;
    return true;
}

int key_esc_delay(const char* escdelay) {
    if (!escdelay || !*escdelay) return key_esc_ms;
    long ms = 0;
    for (const char* c = escdelay; *c; ++c) {
        if (*c < '0' || *c > '9') return key_esc_ms;
        if (ms < key_esc_max_ms) ms = ms * 10 + (*c - '0');
    }
    return ms > key_esc_max_ms ? key_esc_max_ms : int(ms);
}

void key_reset(key_decoder& d) {
    const uint8_t terminal = d.terminal;
    const uint16_t esc_ms = d.esc_ms;
    d = key_decoder{};
    d.terminal = terminal;
    d.esc_ms = esc_ms;
}

int key_feed(key_decoder& d, uint8_t byte, uint8_t* out) {
    sink s{out};
    step(d, byte, s);
    return s.n;
}

int key_deadline(const key_decoder& d) {
    if (d.state != st_ground) return d.esc_ms;
    return d.paste ? key_paste_ms : -1;
}

int key_silence(key_decoder& d, int ms, uint8_t* out) {
    sink s{out};
    if (d.state != st_ground && ms >= d.esc_ms) {
        switch (d.state) {
        case st_esc: s.put(0x1B); break;
        case st_esc2:
            s.put(0x1B);
            s.put(0x1B);
            break;
        case st_ss3:
            if (d.len == 0) lone_ss3(d, s);
            break;
        case st_utf8: utf_fail(d, s); break;
        }
        d.state = st_ground;
        d.alt = 0;
        d.len = 0;
    }
    if (d.paste && ms >= key_paste_ms) paste_finish(d);
    return s.n;
}

int key_plain_form(char32_t u, uint8_t* out) {
    if (u == 0xA0) { // the no-break space
        out[0] = 0x1D;
        return 1;
    }
    // One byte short of a full output, so that a paste step always has room.
    char buf[key_out_max - 1];
    int n = platform::translit_ascii(u, buf, key_out_max - 1), len = 0;
    for (int i = 0; i < n; ++i)
        if (buf[i] >= 0x20 && buf[i] < 0x7F) out[len++] = uint8_t(buf[i]);
    return len;
}

} // namespace term

namespace term {

unsigned utf8_need(uint8_t b) {
    return b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
}

bool utf8_continues(const uint8_t* bytes, unsigned len, uint8_t b) {
    if ((b & 0xC0) != 0x80) return false;
    if (len != 1) return true;
    uint8_t lead = bytes[0];
    return !(lead == 0xE0 && b < 0xA0) && !(lead == 0xED && b >= 0xA0) &&
           !(lead == 0xF0 && b < 0x90) && !(lead == 0xF4 && b >= 0x90);
}

char32_t utf8_value(const uint8_t* bytes, unsigned len) {
    char32_t u = bytes[0] & (0x7F >> len);
    for (unsigned i = 1; i < len; ++i)
        u = u << 6 | (bytes[i] & 0x3F);
    return u;
}

} // namespace term
