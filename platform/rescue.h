// Rescue of unsaved text when the terminal goes away: the file names are
// worked out beforehand (rescue_prepare), so that the writer itself only
// uses open, write, close and unlink and may run inside a signal handler.
// A rescue file never replaces an existing file: it is created exclusively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A host path as long as the system allows, and a rescue extension.
constexpr unsigned rescue_path_size = 4096 + 8;

// Records where a rescue of the document doc_name (a DOS name; empty for an
// untitled text) goes, and the document's mode, which the rescue file gets.
// Not async-signal-safe: call it whenever the name changes.
void rescue_prepare(const char* doc_name);

// Records the host path of an in-use marker (a DOS name) that this copy
// made, and forgets it again. Not async-signal-safe.
void rescue_hold(const char* marker_name);
void rescue_release(const char* marker_name);

// Creates the rescue file: BASE.R01 to BASE.R99 (the first that does not
// exist yet, never the document's own name) beside the document, else in
// the current directory; BASE is the document's name before its first dot,
// "UNTITLED" for an untitled text. A handle, or -1. where receives the
// host path. Async-signal-safe.
int rescue_open(char* where, unsigned where_size);
// Writes all n bytes; 0 when the file could not take them. Async-signal-safe.
int rescue_put(int fd, const uint8_t* p, std::size_t n);
// Commits and closes the file. Async-signal-safe.
int rescue_close(int fd);
// Removes a rescue file that could not take its text. Async-signal-safe.
void rescue_discard(const char* where);
// Removes every in-use marker held (rescue_hold). Async-signal-safe.
void rescue_unlock();
// Tells standard error where the text went (where empty: that it was lost,
// and why, from the last failure of the writer). Async-signal-safe.
void rescue_say(const char* where);

} // namespace platform
