// Rescue of unsaved text when the terminal goes away: the file names are
// worked out beforehand (rescue_prepare), so that the writer itself only
// uses open, write, close and unlink and may run inside a signal handler.
// A rescue file never replaces an existing file: it is created exclusively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr unsigned rescue_path_size = 512;

// Records where a rescue of the document doc_name (a DOS name; empty for an
// untitled text) goes and the host path of its in-use marker marker_name
// (empty: none). Not async-signal-safe: call it whenever the name changes.
void rescue_prepare(const char* doc_name, const char* marker_name);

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
// Removes the in-use marker recorded by rescue_prepare. Async-signal-safe.
void rescue_unlock();
// Tells standard error where the text went (where empty: that it was lost).
void rescue_say(const char* where);

} // namespace platform
