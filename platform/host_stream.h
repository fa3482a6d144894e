// Host files read and written a piece at a time, for the converter's
// streams: a null name or "-" is standard input or standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The file opened for reading (standard input for nullptr or "-"): a
// handle, or the negated errno.
int stream_open_in(const char* path);

// The file created or truncated for writing (standard output for nullptr
// or "-"): a handle, or the negated errno.
int stream_open_out(const char* path);

// Up to cap bytes into buf: how many, 0 at the end, or the negated errno.
long stream_read(int handle, uint8_t* buf, std::size_t cap);

// All n bytes: 0, or the errno.
int stream_write(int handle, const char* data, std::size_t n);

// Closes a handle of stream_open_in or stream_open_out (standard input and
// output stay open): 0, or the errno.
int stream_close(int handle);

// Removes the file path (after a failed write); nothing for nullptr or "-".
void stream_remove(const char* path);

// The folder for temporary files: TMPDIR, or /tmp when it is unset or empty.
std::string temp_dir();

} // namespace platform
