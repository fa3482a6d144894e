// Whole files and the standard streams by host path, for the companion
// programs that work like other command-line tools (not through DOS names).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads all of the file at path into out; nullptr or "-" reads standard
// input. 0, or the system's error number (the file is missing, a
// directory, unreadable).
int read_host_file(const char* path, std::string& out);

// Creates or empties the file at path and writes n bytes into it; nullptr
// or "-" writes standard output. A file that could not be written whole
// is removed. 0, or the system's error number.
int write_host_file(const char* path, const char* data, std::size_t n);

// The system's text for an error number.
const char* host_error_text(int err);

// 1 when standard output is a terminal.
int std_out_is_terminal();
// 1 when standard input is a terminal.
int std_in_is_terminal();

// Writes s to standard error.
void std_err(const std::string& s);

} // namespace platform
