// The DOS file, directory and drive services (int 21h functions 0Eh, 11h,
// 12h, 19h, 1Ah, 29h, 2Fh, 3Bh-43h, 47h, 56h, 5Bh, 68h) over the host's files.
// A DOS name is an optional drive "X:" and parts separated by "\" or "/".
// Drive C: is the host's root; other letters exist only when QE_DRIVES maps
// them ("A=/media/floppy;D=/srv/letters"; C may be remapped too). Each drive
// keeps its own current directory; the current drive's is the process's.
// Lookup ignores letter case and accepts the 8.3 alias of a long name; a new
// file gets the name as typed. ".." never climbs above a drive's root.
// Results are DOS results: >= 0 (a handle, a count, 0 = done) or a negative
// DOS error code. No call ever asks a question: a failing call just fails.
#pragma once

#include <cstdint>

namespace platform {

// DOS error codes, returned negated.
constexpr int dos_invalid_function = 0x01;
constexpr int dos_file_not_found = 0x02;
constexpr int dos_path_not_found = 0x03;
constexpr int dos_too_many_open = 0x04;
constexpr int dos_access_denied = 0x05;
constexpr int dos_invalid_handle = 0x06;
constexpr int dos_invalid_access = 0x0C;
constexpr int dos_invalid_drive = 0x0F;
constexpr int dos_not_same_device = 0x11;
constexpr int dos_no_more_files = 0x12;
constexpr int dos_write_fault = 0x1D;
constexpr int dos_read_fault = 0x1E;
constexpr int dos_file_exists = 0x50;

// Access codes of dos_open (function 3Dh, AL bits 0-2; sharing bits ignored).
constexpr int dos_read_only = 0;
constexpr int dos_write_only = 1;
constexpr int dos_read_write = 2;

// Origins of dos_seek (function 42h).
constexpr int dos_seek_set = 0;
constexpr int dos_seek_cur = 1;
constexpr int dos_seek_end = 2;

// File attribute bits (function 43h and directory entries).
constexpr uint8_t dos_attr_read_only = 0x01;
constexpr uint8_t dos_attr_hidden = 0x02;
constexpr uint8_t dos_attr_system = 0x04;
constexpr uint8_t dos_attr_directory = 0x10;
constexpr uint8_t dos_attr_archive = 0x20;

// Handles 0-4 belong to the standard devices and are not served here;
// files get handles 5 to dos_max_handles - 1 (as with FILES=20).
constexpr int dos_max_handles = 20;
// The number of drive letters, A to Z; function 0Eh reports it.
constexpr int dos_last_drive = 26;
// Room for a host path made by dos_host_path.
constexpr int host_path_max = 4096;

// ---- Drives and the environment ----------------------------------------

// Reads QE_DRIVES again and takes the process's current directory (open
// handles stay open): the current drive is the one whose root holds that
// directory most closely (C: at least); every drive whose root holds it
// starts there, the others at their roots. The first service called does
// this by itself; tests call it again after changing QE_DRIVES.
void dos_reset_drives();

// 1 when drive (0 = A) is mapped and its root is a directory, else 0.
int dos_drive_exists(int drive);

// Function 19h: the current drive, 0 = A.
int dos_get_drive();

// Function 0Eh: makes drive (0 = A) current and the process's directory its
// current directory. An absent drive (or one whose current directory is gone
// and whose root cannot be entered) leaves the current drive as it was.
// Returns dos_last_drive in every case, as DOS returns LASTDRIVE.
int dos_set_drive(int drive);

// Function 3Bh: changes the current directory of the drive the path names
// (the current drive without "X:"); only for the current drive does the
// process's directory change. 0, or -3 when the directory does not exist
// (or the path climbs above the root), -15 for an absent drive.
int dos_chdir(const char* path);

// Function 47h: the current directory of drive (0 = current, 1 = A) in DOS
// form: backslashes, no drive, no leading backslash; "" at the root. Names are
// as on disk. Cut to size - 1 characters. 0, or -15 for an absent drive.
int dos_getcwd(int drive, char* out, int size);

// Translates a DOS name to a host path into out (host_path_max bytes is
// always enough): the directories and an existing last part are looked up as
// by dos_open, a missing last part is kept as typed. 0, -3 when a directory
// is missing, -15 for an absent drive, -3 when out is too small.
int dos_host_path(const char* name, char* out, int size);

// ---- Handles --------------------------------------------------------------

// Function 3Ch: creates the file, or truncates an existing one, and opens it
// for reading and writing; attr dos_attr_read_only makes the new file
// read-only (the handle still writes). A handle, or -3 (no such directory),
// -4 (no free handle), -5 (a directory, a read-only file, no permission).
int dos_create(const char* name, uint8_t attr = 0);

// Function 5Bh: as dos_create, but atomically fails with -80 (file exists)
// when any entry of that name exists, whatever its letter case: of two
// programs creating the same name at once exactly one succeeds.
int dos_create_new(const char* name, uint8_t attr = 0);

// Function 3Dh: opens an existing file with dos_read_only, dos_write_only or
// dos_read_write; writing does not truncate. A handle, or -2 (no such file),
// -3 (no such directory), -4, -5 (a directory, no permission), -12 (bad access).
int dos_open(const char* name, int access);

// Function 3Eh: 0, or -6 for a handle that is not open.
int dos_close(int handle);

// Function 3Fh: reads up to count bytes; the number read (0 at the end of the
// file), or -5 (not open for reading), -6, -30 (read error).
int dos_read(int handle, void* buffer, uint16_t count);

// Function 40h: writes count bytes and returns the number written, which is
// short (down to 0) when the disk or the file-size limit is full, as DOS did.
// A count of 0 truncates the file at the current position. -5 (not open for
// writing), -6, -29 (write error with nothing written).
int dos_write(int handle, const void* buffer, uint16_t count);

// Function 42h: moves the position by offset from dos_seek_set, dos_seek_cur
// or dos_seek_end; the new position, or -1 (bad origin or before the start), -6.
int32_t dos_seek(int handle, int32_t offset, int origin);

// Function 68h: commits the file's data to the disk (fsync). 0, or -6, -29.
int dos_commit(int handle);

// ---- Names ------------------------------------------------------------------

// Function 41h: deletes a file. 0, or -2, -3, -5 (a directory or a read-only
// file, as DOS refuses both).
int dos_delete(const char* name);

// Function 56h: renames or moves a file or directory on one drive. Fails with
// -5 when the new name exists (also in another letter case, unless it is the
// same file: then only the case changes), -17 across drives, -2, -3.
// Atomic: a target created at the same moment is never overwritten.
int dos_rename(const char* old_name, const char* new_name);

// Rename that replaces an existing target in one step (rename(2)), for
// rotating a fully written and committed temporary file into place; the
// directory is then committed too. Not a DOS function: DOS rename refuses
// existing targets. 0, or -2, -3, -5 (the target is a directory), -17.
int dos_replace(const char* old_name, const char* new_name);

// Function 4300h: the attribute byte of a file or directory: read-only when
// no one may write it, hidden for dot-names, directory, archive for files.
// Or -2, -3.
int dos_get_attr(const char* name);

// What a name stands for on the host (symbolic links followed), so that a
// name that cannot be opened as a document can say why.
constexpr int name_missing = 0; // nothing of that name (or a link to nothing)
constexpr int name_file = 1;    // a regular file
constexpr int name_folder = 2;  // a directory
constexpr int name_special = 3; // a FIFO, a device or a socket
constexpr int name_loop = 4;    // a symbolic link that cannot be followed (a loop)
int dos_name_kind(const char* name);

// Function 4301h: sets or clears read-only (the host's write permissions);
// the other bits are accepted and ignored. 0, or -2, -3, -5.
int dos_set_attr(const char* name, uint8_t attr);

// 1 when the name is an existing plain file (not a directory), else 0.
int dos_exists(const char* name);

// ---- Directory search through control blocks --------------------------------

// The unopened file control block: drive (0 = current, 1 = A), name and
// extension blank-padded, then the fields that DOS keeps for open files.
constexpr int fcb_size = 37;
constexpr int fcb_drive = 0;
constexpr int fcb_name = 1; // 8 bytes
constexpr int fcb_ext = 9;  // 3 bytes
// A match delivered into the disk transfer area by find first/next: the drive
// byte (1 = A), then the 32-byte directory entry.
constexpr int dta_match_size = 33;
constexpr int dta_attr = 12; // attribute byte
constexpr int dta_time = 23; // packed time, little-endian word
constexpr int dta_date = 25; // packed date, little-endian word
constexpr int dta_size = 29; // file size, little-endian double word

// Function 29h with no parsing options: parses name (an optional drive and
// an 8.3 name, no directories) into fcb, upper case, "*" filling the rest of
// its field with "?". Parsing stops at the first separator (among them "\",
// "/", space, ";", ","); *used, when given, receives the characters taken.
// Returns 0 (no wildcards), 1 (wildcards), or 0xFF (absent drive; the rest
// is still parsed).
int dos_parse_fcb(const char* name, uint8_t* fcb, int* used = nullptr);

// Function 1Ah: find first/next write their match at dta (at least
// dta_match_size bytes). Function 2Fh gives it back; at start-up it is a
// buffer of the layer's own (128 bytes).
void dos_set_dta(uint8_t* dta);
uint8_t* dos_get_dta();

// Function 11h: takes a snapshot of the plain files of the fcb's drive's
// current directory (no directories, no dot-files, nothing but regular
// files), sorted by name without regard to case, keeps those whose 8.3 form
// matches the fcb ("?" matches any byte, the blank padding included), and
// delivers the first. Long names are delivered as their 8.3 alias. 0, or
// -18 when nothing matches, -15 for an absent drive, -3 for an unreadable
// directory.
int dos_find_first(const uint8_t* fcb);

// Function 12h: delivers the next match of the last find first; 0, or -18
// when there are no more (or no search was started).
int dos_find_next(const uint8_t* fcb);

} // namespace platform
