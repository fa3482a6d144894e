#include "convert/page_image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace print {

PageImage page_image;

namespace {

// Control bytes with a meaning on the printer; every other byte prints.
constexpr uint8_t c_nul = 0x00, c_bel = 0x07, c_bs = 0x08, c_ht = 0x09, c_lf = 0x0A, c_vt = 0x0B,
                  c_ff = 0x0C, c_cr = 0x0D, c_so = 0x0E, c_si = 0x0F, c_dc1 = 0x11, c_dc2 = 0x12,
                  c_dc3 = 0x13, c_dc4 = 0x14, c_can = 0x18, c_esc = 0x1B;

constexpr int tab_width = 8;

// Argument bytes after ESC and a command byte of the dot matrix language;
// negative values name the commands whose length follows from their bytes.
constexpr int8_t arg_nul_list = -1;    // values up to a NUL
constexpr int8_t arg_channel = -2;     // a channel, then values up to a NUL
constexpr int8_t arg_bit_image = -3;   // m nL nH, then columns of 1, 3 or 6 bytes
constexpr int8_t arg_counted = -4;     // nL nH, then that many bytes
constexpr int8_t arg_nine_pin = -5;    // m nL nH, then two bytes a column
constexpr int8_t arg_extended = -6;    // a letter, nL nH, then that many bytes
constexpr int8_t arg_user_chars = -7;  // NUL n m, then each character's header and data
constexpr int8_t arg_page_length = -8; // n, or NUL n
constexpr int8_t arg_raster = -9;      // c v h m nL nH, then the raster rows

constexpr std::array<int8_t, 128> escp_args = [] {
    std::array<int8_t, 128> a{};
    a[0x19] = 1;
    a[' '] = 1;
    a['!'] = 1;
    a['$'] = 2;
    a['%'] = 1;
    a['&'] = arg_user_chars;
    a['('] = arg_extended;
    a['*'] = arg_bit_image;
    a['+'] = 1;
    a['-'] = 1;
    a['.'] = arg_raster;
    a['/'] = 1;
    a['3'] = 1;
    a[':'] = 3;
    a['?'] = 2;
    a['A'] = 1;
    a['B'] = arg_nul_list;
    a['C'] = arg_page_length;
    a['D'] = arg_nul_list;
    a['I'] = 1;
    a['J'] = 1;
    a['K'] = arg_counted;
    a['L'] = arg_counted;
    a['N'] = 1;
    a['Q'] = 1;
    a['R'] = 1;
    a['S'] = 1;
    a['U'] = 1;
    a['W'] = 1;
    a['X'] = 3;
    a['Y'] = arg_counted;
    a['Z'] = arg_counted;
    a['\\'] = 2;
    a['^'] = arg_nine_pin;
    a['a'] = 1;
    a['b'] = arg_channel;
    a['c'] = 2;
    a['e'] = 2;
    a['f'] = 2;
    a['i'] = 1;
    a['j'] = 1;
    a['k'] = 1;
    a['l'] = 1;
    a['m'] = 1;
    a['p'] = 1;
    a['q'] = 1;
    a['r'] = 1;
    a['s'] = 1;
    a['t'] = 1;
    a['w'] = 1;
    a['x'] = 1;
    return a;
}();

// The printer's mode, changed by escape codes and control bytes.
struct Mode {
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool double_width = false;
    bool double_line = false; // double width up to the end of the line (SO)
    bool condensed = false;
    uint16_t cell_script = 0; // cell_super, cell_sub or 0
    double rise = 0;          // lines moved down by relative PCL moves (negative: up)
    uint16_t pitch = pitch_pica;
};

constexpr std::size_t input_chunk = 65536;

// The parse in progress: the input window, the mode, the head's place and
// the page being struck.
struct Parse {
    ByteSource src{nullptr, nullptr};
    std::vector<uint8_t> buf; // bytes read and not yet parsed: [pos, len)
    std::size_t pos = 0;
    std::size_t len = 0;
    bool ended = false;  // src has nothing more
    bool failed = false; // src failed
    Mode mode;
    int form_lines = default_form_lines;
    std::size_t line = 0;
    std::size_t col = 0;
    bool page_used = false; // something struck or fed on the current page
    bool auto_fed = false;  // the current page began because the last one was full
    bool stopped = false;   // page_fn asked to stop
    std::size_t page_cells = 0;
    std::size_t pages_out = 0;
    Page page;
    PageFn page_fn = nullptr;
    void* ctx = nullptr;
};

// Written by the parser of this file only; parse_pages starts it afresh.
Parse ps;

// At least need bytes from pos, reading more when there are fewer; false
// when the input ends first.
bool fill(std::size_t need) {
    while (ps.len - ps.pos < need) {
        if (ps.ended || ps.stopped) return false;
        if (ps.pos > 0) { // the unparsed rest moves to the front
            std::copy(ps.buf.begin() + long(ps.pos), ps.buf.begin() + long(ps.len), ps.buf.begin());
            ps.len -= ps.pos;
            ps.pos = 0;
        }
        const long got = ps.src.read(ps.src.ctx, ps.buf.data() + ps.len, ps.buf.size() - ps.len);
        if (got <= 0) {
            ps.ended = true;
            ps.failed = got < 0;
            return false;
        }
        ps.len += std::size_t(got);
    }
    return true;
}

bool more() {
    return fill(1);
}

void take() {
    ++ps.pos;
}

int next_byte() {
    return fill(1) ? ps.buf[ps.pos++] : -1;
}

int peek_byte(std::size_t ahead = 0) {
    return fill(ahead + 1) ? ps.buf[ps.pos + ahead] : -1;
}

void skip_bytes(std::size_t n) {
    while (n > 0 && more()) {
        const std::size_t step = n < ps.len - ps.pos ? n : ps.len - ps.pos;
        ps.pos += step;
        n -= step;
    }
}

// A 16-bit count sent low byte first; 0 when the input ends.
std::size_t next_word() {
    int lo = next_byte();
    int hi = next_byte();
    return lo < 0 || hi < 0 ? 0 : std::size_t(lo) | std::size_t(hi) << 8;
}

Page& page() {
    return ps.page;
}

void hand_on_page() {
    if (!ps.stopped && !ps.page_fn(ps.page, ps.ctx)) ps.stopped = true;
    ++ps.pages_out;
    ps.page.lines.clear();
    ps.page_cells = 0;
}

// The current page ends (it is handed on) and a fresh one begins.
void new_page(bool automatic) {
    hand_on_page();
    ps.line = 0;
    ps.col = 0;
    ps.page_used = false;
    ps.auto_fed = automatic;
}

uint16_t strike_pitch() {
    const Mode& m = ps.mode;
    if (!m.condensed) return m.pitch;
    if (m.pitch == pitch_pica) return pitch_condensed;
    if (m.pitch == pitch_elite) return 2000;
    return m.pitch;
}

// Strikes ch at the head and moves one column on. A space only marks the
// cell as passed over (and underlines it when underlining is on).
void strike(uint8_t ch) {
    Page& pg = page();
    ps.page_used = true;
    std::vector<PageCell>* line = nullptr;
    if (ps.line < pg.lines.size()) line = &pg.lines[ps.line].cells;
    const std::size_t have = line ? line->size() : 0;
    if (ps.col >= have) { // a new cell: within the bounds of a page only
        if (ps.col >= max_columns || ps.page_cells + (ps.col + 1 - have) > max_page_cells) {
            ++ps.col;
            return;
        }
        if (!line) {
            pg.lines.resize(ps.line + 1);
            line = &pg.lines[ps.line].cells;
        }
        ps.page_cells += ps.col + 1 - have;
        line->resize(ps.col + 1);
    }
    std::vector<PageCell>& cells = *line;
    PageCell& cell = cells[ps.col];
    const Mode& m = ps.mode;
    uint16_t flags = uint16_t((m.bold ? cell_bold : 0) | (m.underline ? cell_underline : 0) |
                              (m.italic ? cell_italic : 0) | m.cell_script);
    uint8_t old = cell.ch;
    if (old == 0) {
        cell.pitch = strike_pitch();
        if (m.double_width || m.double_line) cell.flags |= cell_double;
    }
    if (ch == ' ') {
        if (old == 0) cell.ch = ' ';
        cell.flags |= flags & cell_underline;
    } else if (ch == '_' && old != 0 && old != '_') {
        cell.flags |= cell_underline;
    } else if (old == 0 || old == ' ') {
        cell.ch = ch;
        cell.flags |= flags;
    } else if (old == ch) {
        cell.flags |= flags | cell_bold;
    } else if (old == '_') {
        cell.ch = ch;
        cell.flags |= flags | cell_underline;
    } else {
        if (cell.over == 0) cell.over = ch;
        cell.flags |= flags;
    }
    ++ps.col;
}

void line_feed() {
    ps.col = 0;
    ps.mode.double_line = false;
    ps.page_used = true;
    if (++ps.line >= std::size_t(ps.form_lines)) new_page(true);
}

void form_feed() {
    ps.mode.double_line = false;
    if (ps.auto_fed && !ps.page_used) {
        ps.auto_fed = false; // the paper is already at the top of a fresh page
        return;
    }
    new_page(false);
}

// Bytes that a command sends to be printed as they stand.
void strike_data(std::size_t n) {
    while (n-- > 0) {
        int b = next_byte();
        if (b < 0) return;
        if (b != c_nul) strike(uint8_t(b));
    }
}

bool on_value(int b) {
    return b == 1 || b == '1';
}

void set_rise(double lines) {
    // Moves that cancel out leave a rounding rest; a hundredth of a line is none.
    ps.mode.rise = lines;
    ps.mode.cell_script = lines < -0.01 ? cell_super : lines > 0.01 ? cell_sub : 0;
}

// ---- PCL 5 -------------------------------------------------------------------

constexpr double pcl_value_max = 1e9;

struct PclValue {
    double value = 0;
    bool has_digits = false;
    bool signed_value = false;
};

PclValue pcl_value() {
    PclValue v;
    int b = peek_byte();
    bool negative = false;
    if (b == '+' || b == '-') {
        v.signed_value = true;
        negative = b == '-';
        take();
    }
    double scale = 0;
    int digits = 0;
    for (b = peek_byte(); (b >= '0' && b <= '9') || (b == '.' && scale == 0); b = peek_byte()) {
        take();
        if (b == '.') {
            scale = 1;
            continue;
        }
        v.has_digits = true;
        if (++digits > 12) continue; // more digits than any command uses
        if (scale == 0) {
            v.value = v.value * 10 + (b - '0');
        } else {
            scale /= 10;
            v.value += (b - '0') * scale;
        }
    }
    // No command takes more; a larger value would not fit the counts.
    if (v.value > pcl_value_max) v.value = pcl_value_max;
    if (negative) v.value = -v.value;
    return v;
}

uint16_t pitch_of(double per_inch) {
    if (per_inch < 1) per_inch = 1;
    if (per_inch > 50) per_inch = 50;
    return uint16_t(std::lround(per_inch * 100));
}

void pcl_command(int family, int group, int command, const PclValue& v) {
    Mode& m = ps.mode;
    int n = int(v.value);
    if (family == '(' && group == 's') {
        if (command == 'S') m.italic = n % 4 == 1 || n % 4 == 2;
        if (command == 'B') m.bold = n >= 1;
        if (command == 'H' && v.value > 0) {
            m.pitch = pitch_of(v.value);
            m.condensed = false;
        }
    } else if (family == '&' && group == 'd') {
        if (command == 'D') m.underline = true;
        if (command == '@') m.underline = false;
    } else if (family == '&' && group == 'a') {
        // Only relative moves: they are how the printer raises or lowers text.
        if (command == 'R' && v.signed_value) set_rise(m.rise + v.value);
        if (command == 'V' && v.signed_value) set_rise(m.rise + v.value / 120);
    } else if (family == '&' && group == 'k') {
        if (command == 'S') {
            if (n == 0) m.pitch = pitch_pica;
            if (n == 2) m.pitch = 1667;
            if (n == 4) m.pitch = pitch_elite;
            m.condensed = false;
        }
        if (command == 'H' && v.value > 0) {
            m.pitch = pitch_of(120 / v.value);
            m.condensed = false;
        }
    }
    if (command == 'W' || (family == '&' && group == 'p' && command == 'X')) {
        std::size_t count = v.value > 0 ? std::size_t(v.value) : 0;
        if (command == 'W')
            skip_bytes(count);
        else
            strike_data(count);
    }
}

// A parameterized sequence after ESC and its family byte: an optional group
// letter, then value and parameter pairs; a lower-case parameter letter
// chains the next pair, an upper-case one ends the sequence.
void pcl_sequence(int family) {
    int group = 0;
    int b = peek_byte();
    if (b >= 0x60 && b <= 0x7E) {
        group = b;
        take();
    }
    for (;;) {
        PclValue v = pcl_value();
        b = peek_byte();
        if (b < 0) return;
        if (b >= 0x60 && b <= 0x7E) {
            take();
            pcl_command(family, group, b - 0x20, v);
            continue;
        }
        if (b >= 0x40 && b <= 0x5E) {
            take();
            pcl_command(family, group, b, v);
            return;
        }
        // Not part of a sequence: a printable byte is swallowed as a broken
        // terminator, a control byte keeps its meaning.
        if (b >= 0x20) take();
        return;
    }
}

bool is_digit(int b) {
    return b >= '0' && b <= '9';
}

// Whether ESC and this family byte start a PCL sequence rather than a
// command of the dot matrix language that uses the same byte.
bool pcl_family(int family) {
    int b = peek_byte();
    switch (family) {
    case ')': return true;
    case '(': return is_digit(b) || b == 's' || b == 'f';
    case '&':
    case '*': return b >= 0x60 && b <= 0x7E;
    case '%': {
        int b2 = peek_byte(1);
        return b == '-' || (is_digit(b) && (is_digit(b2) || b2 == 'A' || b2 == 'B'));
    }
    default: return false;
    }
}

// ---- The dot matrix language -------------------------------------------------

void skip_nul_list() {
    for (int i = 0; i < 64; ++i) {
        int b = next_byte();
        if (b <= 0) return;
    }
}

void skip_user_chars() {
    next_byte(); // NUL
    int first = next_byte();
    int last = next_byte();
    if (first < 0 || last < 0) return;
    for (int c = first; c <= last && more(); ++c) {
        next_byte();
        int width = next_byte();
        next_byte();
        if (width < 0) return;
        skip_bytes(std::size_t(width) * 3);
    }
}

void skip_raster() {
    int compression = next_byte();
    skip_bytes(2); // densities
    int rows = next_byte();
    std::size_t columns = next_word();
    if (rows < 0) return;
    std::size_t total = std::size_t(rows) * ((columns + 7) / 8);
    if (compression != 1) {
        skip_bytes(compression == 0 ? total : 0);
        return;
    }
    // Run-length rows: a count byte below 80h copies count + 1 bytes, any
    // other repeats the next byte 257 - count times.
    std::size_t done = 0;
    while (done < total) {
        int k = next_byte();
        if (k < 0) return;
        if (k < 0x80) {
            skip_bytes(std::size_t(k) + 1);
            done += std::size_t(k) + 1;
        } else {
            next_byte();
            done += std::size_t(257 - k);
        }
    }
}

void skip_extended(int letter) {
    std::size_t n = next_word();
    if (letter == '^') {
        strike_data(n); // prints its data as characters
        return;
    }
    if (letter == '-' && n >= 3) {
        // Score lines: m, then the kind (1 underline) and the style (0 off).
        next_byte();
        int kind = next_byte();
        int style = next_byte();
        if (kind == 1 && style >= 0) ps.mode.underline = style != 0;
        skip_bytes(n - 3);
        return;
    }
    skip_bytes(n);
}

void skip_escp_args(int command) {
    int8_t args = command < 0x80 ? escp_args[std::size_t(command)] : 0;
    switch (args) {
    case arg_nul_list: skip_nul_list(); break;
    case arg_channel:
        next_byte();
        skip_nul_list();
        break;
    case arg_bit_image: {
        int m = next_byte();
        std::size_t columns = next_word();
        std::size_t per_column = m >= 71 ? 6 : m >= 32 ? 3 : 1;
        skip_bytes(columns * per_column);
        break;
    }
    case arg_counted: skip_bytes(next_word()); break;
    case arg_nine_pin: {
        next_byte();
        skip_bytes(next_word() * 2);
        break;
    }
    case arg_extended: skip_extended(next_byte()); break;
    case arg_user_chars: skip_user_chars(); break;
    case arg_page_length:
        if (next_byte() == 0) next_byte();
        break;
    case arg_raster: skip_raster(); break;
    default: skip_bytes(std::size_t(args > 0 ? args : 0)); break;
    }
}

void master_select(int n) {
    Mode& m = ps.mode;
    m.pitch = (n & 0x01) ? pitch_elite : pitch_pica;
    m.condensed = (n & 0x04) != 0;
    m.bold = (n & 0x18) != 0;
    m.double_width = (n & 0x20) != 0;
    m.italic = (n & 0x40) != 0;
    m.underline = (n & 0x80) != 0;
}

void escape() {
    int c = next_byte();
    if (c < 0) return;
    if (c >= 0x21 && c <= 0x2F && pcl_family(c)) {
        pcl_sequence(c);
        return;
    }
    Mode& m = ps.mode;
    switch (c) {
    case 'E':
    case 'G': m.bold = true; return;
    case 'F':
    case 'H': m.bold = false; return;
    case '4': m.italic = true; return;
    case '5': m.italic = false; return;
    case '-': {
        int n = next_byte();
        if (n >= 0) m.underline = on_value(n);
        return;
    }
    case 'S': {
        int n = next_byte();
        if (n >= 0) m.cell_script = on_value(n) ? cell_sub : cell_super;
        return;
    }
    case 'T':
        m.cell_script = 0;
        m.rise = 0;
        return;
    case 'W': {
        int n = next_byte();
        if (n >= 0) m.double_width = on_value(n);
        return;
    }
    case c_so: m.double_line = true; return;
    case c_si: m.condensed = true; return;
    case 'M':
        m.pitch = pitch_elite;
        m.condensed = false;
        return;
    case 'P':
        m.pitch = pitch_pica;
        m.condensed = false;
        return;
    case 'g':
        m.pitch = 1500;
        m.condensed = false;
        return;
    case '!': {
        int n = next_byte();
        if (n >= 0) master_select(n);
        return;
    }
    case '@': m = Mode{}; return;
    default: skip_escp_args(c); return;
    }
}

void control(uint8_t b) {
    switch (b) {
    case c_nul:
    case c_bel:
    case c_dc1:
    case c_dc3:
    case c_can: return;
    case c_bs:
        if (ps.col > 0) --ps.col;
        return;
    case c_ht:
        // The head stops at the last column a line keeps.
        if (ps.col < max_columns) ps.col = (ps.col / tab_width + 1) * tab_width;
        return;
    case c_lf:
    case c_vt: line_feed(); return;
    case c_ff: form_feed(); return;
    case c_cr: ps.col = 0; return;
    case c_so: ps.mode.double_line = true; return;
    case c_si: ps.mode.condensed = true; return;
    case c_dc2: ps.mode.condensed = false; return;
    case c_dc4: ps.mode.double_line = false; return;
    case c_esc: escape(); return;
    default: strike(b); return; // a glyph of the PC's character set
    }
}

} // namespace

int form_lines_of(int form_lines) {
    return form_lines < 1 ? default_form_lines : form_lines;
}

int parse_pages(ByteSource src, int form_lines, PageFn page_fn, void* ctx) {
    ps = Parse{};
    ps.src = src;
    ps.buf.resize(input_chunk);
    ps.form_lines = form_lines_of(form_lines);
    ps.page_fn = page_fn;
    ps.ctx = ctx;
    while (!ps.stopped && more()) {
        const uint8_t b = ps.buf[ps.pos++];
        if (b < 0x20)
            control(b);
        else
            strike(b);
    }
    // A page that nothing reached (after a last form feed) is not printed.
    if (ps.page_used || ps.pages_out == 0) hand_on_page();
    const int result = ps.failed ? -1 : ps.stopped ? 0 : 1;
    ps = Parse{};
    return result;
}

void clear_page_image() {
    page_image.pages.clear();
    page_image.pages.shrink_to_fit();
}

long read_memory(void* ctx, uint8_t* buf, std::size_t cap) {
    MemoryInput& m = *static_cast<MemoryInput*>(ctx);
    const std::size_t n = cap < m.left ? cap : m.left;
    std::copy(m.at, m.at + n, buf);
    m.at += n;
    m.left -= n;
    return long(n);
}

namespace {

int keep_page(const Page& page, void*) {
    page_image.pages.push_back(page);
    return 1;
}

} // namespace

void parse_stream(const uint8_t* data, std::size_t n, int form_lines) {
    clear_page_image();
    page_image.form_lines = form_lines_of(form_lines);
    MemoryInput m{data, n};
    parse_pages({read_memory, &m}, form_lines, keep_page, nullptr);
}

} // namespace print
