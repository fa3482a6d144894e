// Directory reading for the DOS layer: the 8.3 form of host names, the
// aliases of names that do not fit it, and the lookup of one typed name part.
// A directory's aliases depend only on its visible names (no dot-files),
// given out in their sorted order, so they stay the same between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One visible entry of a directory with its 8.3 form: 8 name bytes and 3
// extension bytes, upper case, blank-padded.
struct dir_entry {
    std::string name;
    uint8_t short_name[11];
};

// True when name is a valid 8.3 name (base 1-8, at most one dot, extension
// 0-3, DOS name characters only; letter case does not matter); out then
// holds its upper-case form.
bool fits_83(const char* name, uint8_t out[11]);

// "NAME.EXT" (or "NAME") from an 8.3 form, into 13 bytes.
void short_name_text(const uint8_t short_name[11], char out[13]);

// Order of names in a listing: letter case ignored, ties in byte order.
bool name_before(const std::string& a, const std::string& b);

// The visible entries of host_dir ("." and ".." and dot-files left out),
// sorted by name_before, each with its 8.3 form: names that fit keep it
// (the first of names equal but for case keeps it); the others get
// BASE~N.EXT, N the first number free in the directory. 0, or -3.
int read_dir(const std::string& host_dir, std::vector<dir_entry>& out);

// read_dir over names already listed (dot-files are dropped here).
void assign_short_names(std::vector<std::string> names, std::vector<dir_entry>& out);

// Finds the entry of host_dir that the typed name part means: the exact
// name, else one equal but for letter case (the first in sorted order), else
// the one whose 8.3 alias it is. A trailing "." (DOS "NAME.") is ignored
// when the name with it is not found. 1 with the entry's name in found, else 0.
int dir_lookup(const std::string& host_dir, const std::string& part, std::string& found);

// The host directory that a find first searches: the current directory of
// fcb_drive (0 = current, 1 = A); drive receives 0 = A. 0, or -15.
int search_dir(int fcb_drive_byte, std::string& host_dir, int& drive);

} // namespace platform
