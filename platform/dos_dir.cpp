// 8.3 names, aliases, name-part lookup and the control-block directory search.
// The search works on a snapshot taken by find first: the matches, in order,
// and the index of the next one; find next only walks that snapshot.
#include "platform/dos_dir.h"

#include "platform/dos_files.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

// Characters a DOS name may hold besides letters and digits.
constexpr char name_punct[] = "!#$%&'()-@^_`{}~";

bool name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // Zero is tested first because strchr also finds the terminator of name_punct and would accept
    // it.
    return c != 0 && std::strchr(name_punct, c) != nullptr;
}

// Folds ASCII letters only, whatever the locale; bytes from 80h up pass unchanged.
unsigned char upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c;
}

bool same_but_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(uint8_t(a[i])) != upper(uint8_t(b[i]))) return false;
    return true;
}

std::string key_of(const uint8_t s[11]) {
    return std::string(reinterpret_cast<const char*>(s), 11);
}

// The alias parts of a long name: the valid characters before its last dot
// (upper case, at most 6) and after it (at most 3).
void alias_parts(const std::string& name, std::string& base, std::string& ext) {
    // The last dot parts base and extension, and other dots are dropped as invalid characters:
    // "my.long report.html" gives MYLONG and HTM.
    size_t dot = name.rfind('.');
    if (dot == 0) dot = std::string::npos;
    size_t base_end = dot == std::string::npos ? name.size() : dot;
    base.clear();
    ext.clear();
    for (size_t i = 0; i < base_end && base.size() < 6; ++i)
        if (name_char(uint8_t(name[i]))) base += char(upper(uint8_t(name[i])));
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < name.size() && ext.size() < 3; ++i)
            if (name_char(uint8_t(name[i]))) ext += char(upper(uint8_t(name[i])));
}

// The field is blanked first, so shorter parts stay padded; the lengths are capped so that neither
// part runs past its 8 or 3 bytes.
void make_short(const std::string& base, const std::string& ext, uint8_t out[11]) {
    std::memset(out, ' ', 11);
    std::memcpy(out, base.data(), std::min<size_t>(base.size(), 8));
    std::memcpy(out + 8, ext.data(), std::min<size_t>(ext.size(), 3));
}

// Every name of host_dir but "." and "..".
int list_names(const std::string& host_dir, std::vector<std::string>& names) {
    DIR* dir = opendir(host_dir.c_str());
    if (!dir) return -dos_path_not_found;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // The name is copied at once, since the entry readdir returns does not outlast the next
        // call or closedir.
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    return 0;
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

int lookup_once(const std::string& host_dir, const std::string& part, std::string& found) {
    struct stat st {};
    // Links are not followed, so a link whose target is missing still counts as an existing name.
    if (fstatat(AT_FDCWD, join(host_dir, part).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        found = part;
        return 1;
    }
    std::vector<std::string> names;
    if (list_names(host_dir, names) != 0) return 0;
    const std::string* best = nullptr;
    // readdir gives names in no fixed order, so the lowest by name_before is taken; the answer for
    // "readme" then stays the same when both "README" and "Readme" exist.
    for (const std::string& n : names)
        if (same_but_case(n, part) && (!best || name_before(n, *best))) best = &n;
    if (best) {
        found = *best;
        return 1;
    }
    // Every alias holds a "~"; other names were matched above.
    uint8_t want[11];
    if (part.find('~') == std::string::npos || !fits_83(part.c_str(), want)) return 0;
    std::vector<dir_entry> entries;
    // The names can be moved away here because best, which points into them, is null by now. The
    // aliases must be worked out for the whole directory, as each number depends on the other
    // names.
    assign_short_names(std::move(names), entries);
    for (const dir_entry& e : entries)
        if (std::memcmp(e.short_name, want, 11) == 0) {
            found = e.name;
            return 1;
        }
    return 0;
}

struct match {
    uint8_t record[dta_match_size];
};

// The search snapshot of the last find first and the transfer area that find
// first/next fill (dos_set_dta moves it); written by platform/dos_dir.cpp only.
struct DirSearch {
    std::vector<match> matches;
    size_t next_match = 0;
    uint8_t start_dta[128];
    // Points into the object itself until dos_set_dta moves it, so a copy of this struct would
    // still deliver into the original's area.
    uint8_t* dta = start_dta;
};
DirSearch dir_search;

// Stores the low byte first on any host: 1234h becomes 34h, 12h.
void put16(uint8_t* p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// DOS packs a directory entry's time as hhhhhmmmmmmsssss (seconds / 2) and
// its date as yyyyyyymmmmddddd (years from 1980); earlier times read as 1980.
void pack_time(time_t t, uint8_t* time_field, uint8_t* date_field) {
    tm local{};
    localtime_r(&t, &local);
    if (local.tm_year < 80) {
        put16(time_field, 0);
        // Month and day count from 1, so the earliest date is 0021h (1 January 1980), not 0.
        put16(date_field, (1 << 5) | 1);
        return;
    }
    // For example, 13:45:30 packs to 6DAFh (13, 45, 15) and 5 March 2024 to 5865h (44, 3, 5).
    put16(time_field, unsigned(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2));
    put16(date_field,
          unsigned((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday));
}

bool matches_fcb(const uint8_t short_name[11], const uint8_t* pattern) {
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && upper(pattern[i]) != short_name[i]) return false;
    return true;
}

// The caller must make sure that next_match is below the number of matches; the transfer area must
// have room for dta_match_size bytes.
void deliver() {
    std::memcpy(dir_search.dta, dir_search.matches[dir_search.next_match].record, dta_match_size);
    ++dir_search.next_match;
}

// Separators that end a name part in function 29h.
bool fcb_separator(unsigned char c) {
    // The first test also takes the terminating zero, which is what stops parse_field at the end
    // of the string.
    return c <= ' ' || c == 0x7F || std::strchr(":.;,=+<>|/\\\"[]", c) != nullptr;
}

// Fills a name field of width bytes from s, "*" padding it with "?";
// characters beyond the field are skipped up to the next separator.
const char* parse_field(const char* s, uint8_t* field, int width, bool& wild) {
    int n = 0;
    while (!fcb_separator(uint8_t(*s))) {
        unsigned char c = uint8_t(*s++);
        if (c == '*') {
            while (n < width)
                field[n++] = '?';
            wild = true;
            continue;
        }
        if (c == '?') wild = true;
        if (n < width) field[n++] = upper(c);
    }
    return s;
}

} // namespace

bool fits_83(const char* name, uint8_t out[11]) {
    const char* dot = std::strchr(name, '.');
    size_t len = std::strlen(name);
    size_t base_len = dot ? size_t(dot - name) : len;
    size_t ext_len = dot ? len - base_len - 1 : 0;
    if (base_len == 0 || base_len > 8 || ext_len > 3) return false;
    // Refuses "NAME." and "a.b.c"; the second would pass the length tests, as its extension "b.c"
    // has three characters. A host file with such a name gets an alias instead.
    if (dot && (ext_len == 0 || std::strchr(dot + 1, '.'))) return false;
    for (size_t i = 0; i < len; ++i)
        if (name + i != dot && !name_char(uint8_t(name[i]))) return false;
    std::memset(out, ' ', 11);
    for (size_t i = 0; i < base_len; ++i)
        out[i] = upper(uint8_t(name[i]));
    for (size_t i = 0; i < ext_len; ++i)
        out[8 + i] = upper(uint8_t(dot[1 + i]));
    return true;
}

// The 13 bytes are just enough for 8 name characters, the dot, 3 extension characters and the
// terminator.
void short_name_text(const uint8_t short_name[11], char out[13]) {
    int n = 0;
    for (int i = 0; i < 8 && short_name[i] != ' '; ++i)
        out[n++] = char(short_name[i]);
    if (short_name[8] != ' ') {
        out[n++] = '.';
        for (int i = 8; i < 11 && short_name[i] != ' '; ++i)
            out[n++] = char(short_name[i]);
    }
    out[n] = 0;
}

bool name_before(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = upper(uint8_t(a[i])), y = upper(uint8_t(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Names that differ only in case still need a fixed order, or the sort could leave them in
    // either order and their aliases could change between calls.
    return a < b;
}

int read_dir(const std::string& host_dir, std::vector<dir_entry>& out) {
    std::vector<std::string> names;
    out.clear();
    if (int r = list_names(host_dir, names); r != 0) return r;
    assign_short_names(std::move(names), out);
    return 0;
}

void assign_short_names(std::vector<std::string> names, std::vector<dir_entry>& out) {
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n[0] == '.'; }),
                names.end());
    // Sorting before numbering makes the aliases independent of the order in which the host lists
    // the directory.
    std::sort(names.begin(), names.end(), name_before);
    out.resize(names.size());
    std::unordered_set<std::string> taken;
    // The next number to try for each alias base and extension: every lower
    // one is taken already, so no directory is walked twice.
    std::unordered_map<std::string, unsigned> next_number;
    std::vector<bool> fitted(names.size());
    // Names that fit claim their form in a first pass, so an alias made later cannot take the name
    // of a real file such as "LONGFI~1.TXT". Of "README" and "readme" the first sorted keeps
    // README; the other fails the insert and becomes README~1.
    for (size_t i = 0; i < names.size(); ++i) {
        out[i].name = names[i];
        if (fits_83(names[i].c_str(), out[i].short_name))
            fitted[i] = taken.insert(key_of(out[i].short_name)).second;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (fitted[i]) continue;
        std::string base, ext;
        alias_parts(names[i], base, ext);
        unsigned& n = next_number[base + "." + ext];
        for (;;) {
            // Appended, not "~" + ...: GCC 12 gives a false -Wrestrict on
            // operator+(const char*, std::string&&) once it is inlined.
            std::string tail(1, '~');
            tail += std::to_string(++n);
            // The base shrinks as the number grows, to stay within 8 characters: LONGFI~9 is
            // followed by LONGF~10. Different bases can meet once shortened, so the set of taken
            // names decides, not the counter alone.
            make_short(base.substr(0, 8 - tail.size()) + tail, ext, out[i].short_name);
            if (taken.insert(key_of(out[i].short_name)).second || n >= 9999999) break;
        }
    }
}

int dir_lookup(const std::string& host_dir, const std::string& part, std::string& found) {
    // The part is tried as typed first, so a host file whose name really ends in a dot can still
    // be reached.
    if (lookup_once(host_dir, part, found)) return 1;
    std::string bare = part;
    while (!bare.empty() && bare.back() == '.')
        bare.pop_back();
    // Nothing is left of a part made only of dots, and a part without a trailing dot would just
    // repeat the same search.
    if (bare.empty() || bare == part) return 0;
    return lookup_once(host_dir, bare, found);
}

int dos_parse_fcb(const char* name, uint8_t* fcb, int* used) {
    const char* s = name;
    while (*s == ' ' || *s == '\t')
        ++s;
    int result = 0;
    fcb[fcb_drive] = 0;
    if (((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')) && s[1] == ':') {
        int d = upper(uint8_t(*s)) - 'A';
        fcb[fcb_drive] = uint8_t(d + 1);
        if (!dos_drive_exists(d)) result = 0xFF;
        s += 2;
    }
    std::memset(fcb + fcb_name, ' ', 11);
    bool wild = false;
    s = parse_field(s, fcb + fcb_name, 8, wild);
    if (*s == '.') s = parse_field(s + 1, fcb + fcb_ext, 3, wild);
    if (used) *used = int(s - name);
    if (result == 0 && wild) result = 1;
    return result;
}

// The area stays the caller's and must live as long as searches deliver into it; null goes back to
// the built-in one.
void dos_set_dta(uint8_t* new_dta) {
    dir_search.dta = new_dta ? new_dta : dir_search.start_dta;
}

uint8_t* dos_get_dta() {
    return dir_search.dta;
}

int dos_find_first(const uint8_t* fcb) {
    // The old snapshot goes before anything can fail, so a find next after a failed find first
    // reports no more files.
    dir_search.matches.clear();
    dir_search.next_match = 0;
    std::string host_dir;
    int drive = 0;
    if (int r = search_dir(fcb[fcb_drive], host_dir, drive); r != 0) return r;
    std::vector<dir_entry> entries;
    if (int r = read_dir(host_dir, entries); r != 0) return r;
    for (const dir_entry& e : entries) {
        // Filtering comes after read_dir has named the whole directory, so a file's alias does not
        // depend on the pattern.
        if (!matches_fcb(e.short_name, fcb + fcb_name)) continue;
        struct stat st {};
        // stat follows links: a link to a regular file is listed with its target's size and time,
        // while directories and broken links are passed over.
        if (stat(join(host_dir, e.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        match m{};
        m.record[0] = uint8_t(drive + 1);
        std::memcpy(m.record + 1, e.short_name, 11);
        // The read-only bit (1) is set only when the mode gives write permission to nobody,
        // neither owner, group nor others.
        m.record[dta_attr] = uint8_t(dos_attr_archive | ((st.st_mode & 0222) ? 0 : 1));
        pack_time(st.st_mtime, m.record + dta_time, m.record + dta_date);
        // The field holds 32 bits, so larger files show FFFFFFFFh. The low word is stored first:
        // 70000 (11170h) goes in as 1170h, then 1.
        uint32_t size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : uint32_t(st.st_size);
        put16(m.record + dta_size, size & 0xFFFF);
        put16(m.record + dta_size + 2, size >> 16);
        dir_search.matches.push_back(m);
    }
    if (dir_search.matches.empty()) return -dos_no_more_files;
    deliver();
    return 0;
}

// The control block is not read: pattern and drive were settled by find first. Files created or
// deleted since then do not change the results, and calls past the end keep returning the same
// error.
int dos_find_next(const uint8_t*) {
    if (dir_search.next_match >= dir_search.matches.size()) return -dos_no_more_files;
    deliver();
    return 0;
}

} // namespace platform
