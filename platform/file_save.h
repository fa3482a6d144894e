// Saving a file without ever damaging it, and telling who holds a file.
// A save writes the new text to an unnamed temporary file in the
// directory of the file written (the target of a symbolic link), commits
// it, gives it the old file's mode, group and owner, then makes the backup
// a second name of the old file and only then puts the new text in place:
// a save ended at any moment leaves the file and its backup as they were,
// the file as it was with the backup its copy, or the new file with the
// old one as its backup. A file whose hard links, owner or group a new file
// could not keep is written in place, once its backup is complete. A
// failure at any step puts back what was there. Temporary names carry
// their process and host, so that the next save in that directory removes
// those whose process has gone; the new text under a temporary name (.NEW)
// may be the only copy of it, and is never removed.
#pragma once

#include <cstdint>

namespace platform {

// The kinds of system call of a save, for fault injection in tests.
constexpr int call_open = 0;
constexpr int call_write = 1;
constexpr int call_fsync = 2;
constexpr int call_link = 3;
constexpr int call_rename = 4;
constexpr int call_close = 5;
constexpr int call_kinds = 6;

// Only tests set this: the nth call (from 1) of kind `call` made by a save
// fails with errno `err`. seen counts every call of each kind so far, calls
// every system call that changes the disk (the two fields that
// platform/file_save.cpp writes). kill_at: the process ends with SIGKILL at
// that call (counted as calls counts), before it, or after it with
// kill_after. named_temps: act as on a file system without unnamed files.
struct save_faults_rec {
    int call = -1;
    int nth = 0;
    int err = 0;
    int seen[call_kinds] = {};
    int calls = 0;
    int kill_at = 0;
    bool kill_after = false;
    bool named_temps = false;
};
extern save_faults_rec save_faults;

// Starts a save of the DOS name: 0, or -3 (no such directory), -5 (a
// directory, a read-only file, no room for a temporary file), -15.
int save_begin(const char* name);
// Appends n bytes to the new text; 1 when all of them went out.
int save_put(const void* bytes, uint16_t n);
// Puts the new text in place, the old file becoming bak (a DOS name; an
// older bak goes; with no old file a stale bak is removed). 0, or a
// negative DOS error with the file and bak as they were.
int save_end(const char* bak);
// Gives a begun save up: nothing changes and nothing is left.
void save_drop();

// The new text of a save that ended with its process (killed before the
// text was in place), kept in the working folder as .QE-PID-HOST-N.NEW:
// the name of the first such file into out (size bytes), 1; else 0.
int ended_save_text(char* out, unsigned size);

// 1 when the name is an existing file that this user may not change (no
// write permission; for the superuser, no write bit at all), else 0.
int dos_read_only_file(const char* name);

// What a file was when last seen: a change of any field means another
// program wrote or replaced it.
struct file_stamp {
    int64_t mtime_ns = 0;
    int64_t size = 0;
    uint64_t ino = 0;
    uint64_t dev = 0;
};
// 0 with the stamp of the file (through symbolic links), or -2, -3.
int dos_stamp(const char* name, file_stamp& out);

// "PID HOST": this process and host, cut to size - 1 characters.
void owner_tag(char* out, unsigned size);
// 1 when tag ("PID HOST") names this host and a process that has ended.
int owner_gone(const char* tag);
// Removes the marker file name (a DOS name) when it still holds the tag
// read from it, without ever removing a marker made since. 1 when removed.
int take_over_marker(const char* name, const char* tag);

} // namespace platform
