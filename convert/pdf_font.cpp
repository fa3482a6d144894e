/*
 * Asks fontconfig for a font file, reads it whole and takes metrics and the character map straight
 * from its bytes. load_face fills a FontFace; glyph_of then looks up glyphs through its cmap
 * offset, and subset_font builds a smaller file from its data. Field reads go through u16, s16 and
 * u32, so a field beyond the end of a short file reads as 0 and mostly looks like a missing table.
 * The only state kept between calls is whether fontconfig was started.
 */
#include "convert/pdf_font.h"

#include "platform/host_io.h"

#include <cstring>
#include <fontconfig/fontconfig.h>

namespace print {

namespace {

// Indexed by face number: 1 adds bold and 2 adds oblique, so 3 is both.
constexpr const char* face_patterns[4] = {
    "DejaVu Sans Mono:weight=regular:slant=roman",
    "DejaVu Sans Mono:weight=bold:slant=roman",
    "DejaVu Sans Mono:weight=regular:slant=oblique",
    "DejaVu Sans Mono:weight=bold:slant=oblique",
};

// Big-endian fields of the font file; 0 beyond its end.
uint32_t u16(const std::string& d, std::size_t at) {
    if (at + 2 > d.size()) return 0;
    return uint32_t(uint8_t(d[at])) << 8 | uint8_t(d[at + 1]);
}

// Narrowing to 16 bits first brings back the sign: 0xFF38 becomes -200.
int s16(const std::string& d, std::size_t at) {
    return int16_t(uint16_t(u16(d, at)));
}

uint32_t u32(const std::string& d, std::size_t at) {
    return u16(d, at) << 16 | u16(d, at + 2);
}

// The offset of the table tag, 0 when the file has none.
uint32_t table(const std::string& d, const char* tag) {
    const uint32_t count = u16(d, 4);
    for (uint32_t i = 0; i < count; ++i) {
        // Directory records are 16 bytes each after a 12-byte header, so record 2 starts at 44.
        const std::size_t rec = 12 + 16 * std::size_t(i);
        if (rec + 16 <= d.size() && std::memcmp(d.data() + rec, tag, 4) == 0) {
            const uint32_t at = u32(d, rec + 8);
            // 0 can mean "none" because the file's own header stands at offset 0.
            return at < d.size() ? at : 0;
        }
    }
    return 0;
}

bool fonts_used = false; // written by find_file, cleared by release_fonts

// The file and PostScript name fontconfig gives for a pattern.
bool find_file(const char* pattern, std::string& file, std::string& name) {
    if (!FcInit()) return false;
    // Set as soon as FcInit succeeds, so that release_fonts also cleans up after a failed match.
    fonts_used = true;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return false;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    // This is the nearest font, not necessarily the family asked for.
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* path = nullptr;
    FcChar8* ps = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    // The string belongs to match, so it is copied before the pattern is destroyed.
    if (found) file = reinterpret_cast<const char*>(path);
    if (FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &ps) == FcResultMatch)
        name = reinterpret_cast<const char*>(ps);
    FcPatternDestroy(match);
    return found;
}

// The Unicode map of format 4 among the file's character maps.
uint32_t unicode_map(const std::string& d) {
    const uint32_t cmap = table(d, "cmap");
    if (!cmap) return 0;
    const uint32_t count = u16(d, cmap + 2);
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t rec = cmap + 4 + 8 * std::size_t(i);
        const uint32_t platform = u16(d, rec), encoding = u16(d, rec + 2);
        // Subtable offsets count from the start of the cmap table, not of the file.
        const uint32_t at = cmap + u32(d, rec + 4);
        if ((platform == 3 && encoding == 1) || platform == 0)
            if (u16(d, at) == 4) return at;
    }
    return 0;
}

uint32_t table_length(const std::string& d, const char* tag) {
    const uint32_t count = u16(d, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t rec = 12 + 16 * std::size_t(i);
        if (rec + 16 <= d.size() && std::memcmp(d.data() + rec, tag, 4) == 0)
            return u32(d, rec + 12);
    }
    return 0;
}

void put16(std::string& s, uint32_t v) {
    s += char(v >> 8 & 0xFF);
    s += char(v & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}

// Sums big-endian 32-bit words modulo 2^32, the last one filled up with zeros: bytes 00 00 00 01
// 80 give 0x80000001.
uint32_t checksum(const std::string& t) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < t.size(); i += 4) {
        uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < t.size() ? uint8_t(t[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// The glyphs a composite glyph is made of.
void components(const std::string& glyph, std::vector<uint16_t>& out) {
    // A negative contour count marks a composite glyph; its parts follow the 10-byte header.
    if (glyph.size() < 10 || s16(glyph, 0) >= 0) return;
    std::size_t at = 10;
    for (int guard = 0; guard < 64 && at + 4 <= glyph.size(); ++guard) {
        const uint32_t flags = u16(glyph, at);
        out.push_back(uint16_t(u16(glyph, at + 2)));
        // Records vary in length: flags and glyph number take 4 bytes, the two arguments 4 or 2,
        // then comes an optional scale of 2, 4 or 8. Flags 0x0021 mean a step of 8 and another
        // part after it.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        if (!(flags & 0x0020)) return;
    }
}

} // namespace

// Glyphs keep their numbers and dropped ones become empty, so glyph numbers already written into
// page text, and those inside composites, stay valid.
std::string subset_font(const FontFace& f, const std::vector<uint16_t>& used) {
    const std::string& d = f.data;
    const uint32_t head = table(d, "head"), maxp = table(d, "maxp"), loca = table(d, "loca"),
                   glyf = table(d, "glyf");
    if (!head || !maxp || !loca || !glyf) return d;
    const uint32_t glyphs = u16(d, maxp + 4);
    const bool long_loca = s16(d, head + 50) == 1;
    const auto offset = [&](uint32_t g) {
        // Short entries hold half the offset: 0x0100 stands for byte 512.
        return long_loca ? u32(d, loca + 4 * g) : 2 * u16(d, loca + 2 * g);
    };
    const uint32_t glyf_len = table_length(d, "glyf");
    const auto glyph = [&](uint32_t g) {
        const uint32_t a = offset(g), b = offset(g + 1);
        if (b < a || b > glyf_len || glyf + b > d.size()) return std::string();
        return d.substr(glyf + a, b - a);
    };
    std::vector<bool> keep(glyphs, false);
    std::vector<uint16_t> todo = used;
    todo.push_back(0);
    while (!todo.empty()) {
        const uint16_t g = todo.back();
        todo.pop_back();
        // Skipping kept glyphs handles duplicates and ends the loop even if composites refer to
        // each other.
        if (g >= glyphs || keep[g]) continue;
        keep[g] = true;
        components(glyph(g), todo);
    }
    std::string new_glyf, new_loca;
    for (uint32_t g = 0; g < glyphs; ++g) {
        // Written for dropped glyphs too: their entry equals the next one, which makes their
        // length 0.
        put32(new_loca, uint32_t(new_glyf.size()));
        if (!keep[g]) continue;
        new_glyf += glyph(g);
        while (new_glyf.size() % 4)
            new_glyf += '\0';
    }
    // One entry more than there are glyphs, since a glyph's end is read from the entry after it.
    put32(new_loca, uint32_t(new_glyf.size()));
    std::string new_head = d.substr(head, table_length(d, "head"));
    if (new_head.size() < 54) return d;
    new_head.replace(8, 4, 4, '\0'); // checkSumAdjustment: not kept
    new_head[50] = 0;
    new_head[51] = 1; // long offsets in loca
    struct Table {
        const char* tag;
        std::string data;
    };
    std::vector<Table> tables;
    for (const char* tag :
         {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        std::string t;
        if (std::strcmp(tag, "glyf") == 0)
            t = new_glyf;
        else if (std::strcmp(tag, "loca") == 0)
            t = new_loca;
        else if (std::strcmp(tag, "head") == 0)
            t = new_head;
        else if (const uint32_t at = table(d, tag))
            t = d.substr(at, table_length(d, tag));
        else
            continue;
        tables.push_back({tag, t});
    }
    std::string out;
    const uint32_t n = uint32_t(tables.size());
    uint32_t pow2 = 1, log2 = 0;
    // Finds the largest power of two not above n for the header's search fields: 9 tables give 8
    // and 3, hence 128, 3 and 16.
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, pow2 * 16);
    put16(out, log2);
    put16(out, n * 16 - pow2 * 16);
    // Offsets advance by padded sizes and must match the padding written below, while the
    // directory states the unpadded length. With 9 tables the first starts at 156.
    uint32_t at = 12 + 16 * n;
    for (const Table& t : tables) { // the tags stand in sorted order
        out.append(t.tag, 4);
        put32(out, checksum(t.data));
        put32(out, at);
        put32(out, uint32_t(t.data.size()));
        at += uint32_t((t.data.size() + 3) / 4 * 4);
    }
    for (const Table& t : tables) {
        out += t.data;
        while (out.size() % 4)
            out += '\0';
    }
    return out;
}

void release_fonts() {
    if (fonts_used) FcFini();
    fonts_used = false;
}

// Segments are ordered by end code, so the first one ending at or after cp is the only candidate;
// if it starts later, cp lies in a gap.
uint16_t glyph_of(const FontFace& f, uint32_t cp) {
    const std::string& d = f.data;
    if (!f.cmap || cp > 0xFFFF) return 0;
    const uint32_t segs = u16(d, f.cmap + 6) / 2;
    // Two padding bytes separate the end codes from the start codes.
    const std::size_t ends = f.cmap + 14, starts = ends + 2 * std::size_t(segs) + 2;
    const std::size_t deltas = starts + 2 * std::size_t(segs),
                      ranges = deltas + 2 * std::size_t(segs);
    for (uint32_t i = 0; i < segs; ++i) {
        if (cp > u16(d, ends + 2 * i)) continue;
        const uint32_t start = u16(d, starts + 2 * i);
        if (cp < start) return 0;
        const uint32_t delta = u16(d, deltas + 2 * i);
        const uint32_t range = u16(d, ranges + 2 * i);
        // The sum wraps at 16 bits: 0x41 with delta 0xFFE3 gives glyph 0x24.
        if (range == 0) return uint16_t(cp + delta);
        // range is a byte distance from its own entry: with i = 2, range 8 and cp 3 past start,
        // the glyph is read at ranges + 18.
        const uint32_t g = u16(d, ranges + 2 * i + range + 2 * (cp - start));
        return g == 0 ? 0 : uint16_t(g + delta);
    }
    return 0;
}

int load_face(int face, FontFace& out) {
    std::string file;
    // Clears earlier contents; after a return of 0, out may be partly filled.
    out = FontFace{};
    if (face < 0 || face > 3 || !find_file(face_patterns[face], file, out.name)) return 0;
    if (platform::read_host_file(file.c_str(), out.data) != 0) return 0;
    const std::string& d = out.data;
    const uint32_t version = u32(d, 0);
    if (version != 0x00010000 && version != 0x74727565) return 0; // TrueType outlines only
    const uint32_t head = table(d, "head"), hhea = table(d, "hhea"), hmtx = table(d, "hmtx");
    if (!head || !hhea || !hmtx || !table(d, "glyf")) return 0;
    out.units = int(u16(d, head + 18));
    // Later scaling divides by units, so 0 is refused here.
    if (out.units <= 0) return 0;
    for (int i = 0; i < 4; ++i)
        out.bbox[i] = s16(d, head + 36 + 2 * std::size_t(i));
    out.ascent = s16(d, hhea + 4);
    out.descent = s16(d, hhea + 6);
    out.cmap = unicode_map(d);
    const uint32_t metrics = u16(d, hhea + 34);
    // Needs out.cmap set above; without a map this is glyph 0.
    uint32_t m = glyph_of(out, 'M');
    // Glyphs past the last full metric share its advance: with 4 metrics, glyph 44 uses entry 3.
    if (metrics > 0 && m >= metrics) m = metrics - 1;
    out.advance = int(u16(d, hmtx + 4 * std::size_t(m)));
    if (out.advance <= 0) out.advance = out.units * 6 / 10;
    // Signed 16.16 fixed point: 0xFFF50000 is -11 degrees.
    if (const uint32_t post = table(d, "post")) out.italic = int32_t(u32(d, post + 4)) / 65536.0;
    if (out.name.empty()) out.name = "DejaVuSansMono";
    return 1;
}

} // namespace print
