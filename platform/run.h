// DOS function 4Bh (load and execute, mode 0): runs a program and waits for
// it. The program is the path as given; a name ending in .EXE or .COM that
// does not exist is looked for without the extension in lower case, where it
// was named and, for a bare name, beside the running program. The DOS
// command interpreter COMMAND.COM, when neither form exists, is the user's
// SHELL, else /bin/sh. No shell ever reads the arguments: they are passed as
// words.
#pragma once

#include <string>
#include <vector>

namespace platform {

// At most this many words follow the program name; their command tail (each
// word after one space) is cut at tail_max characters.
constexpr int exec_max_words = 5;
constexpr int exec_tail_max = 127;

// Runs the program named by the DOS name path with words[0..count-1] and
// waits until it ends; its exit status is not looked at. While it runs, the
// keyboard's interrupt and quit characters reach only the child. 0 when the
// program was started, else -2 (not found), -5 (not executable) or -8 (no
// process could be made).
int dos_exec(const char* path, const char* const* words, int count);

// The host program dos_exec would run for path, in out (size bytes); 0, or
// -2 when there is none.
int exec_program(const char* path, char* out, int size);

// The words dos_exec hands on: at most exec_max_words, the word that crosses
// the tail's limit cut to what fits, and the rest left out.
std::vector<std::string> exec_words(const char* const* words, int count);

// The host path of the companion program name (a lower-case host name such
// as "qeconv") in the running program's own directory, "" when there is no
// executable file of that name.
std::string companion_program(const char* name);

// Runs the host program with args (no shell reads them) and waits; its
// standard input and output are /dev/null and its standard error is read
// here, so nothing it says reaches the screen. Its exit status (0 to 255),
// 256 plus the signal's number when a signal ended it, or -1 when it could
// not be started. said (when given) gets the first line it wrote on its
// standard error, control characters as blanks, at most 160 of them.
int run_quiet(const std::string& program, const std::vector<std::string>& args,
              std::string* said = nullptr);

} // namespace platform
