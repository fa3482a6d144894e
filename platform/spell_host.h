// What the spelling checker asks of the host beyond the DOS services: whether
// it runs on a terminal, that it ends when the program that started it goes,
// and whether two names are one file.
#pragma once

#include <string>

namespace platform {

// 0 when standard input and standard output are both terminals, else 1
// (standard input is not one) or 2 (standard output is not one).
int std_streams_not_terminal();

// Asks for a hang-up signal when the parent process ends, and raises one at
// once when it has ended already: a checker whose caller went (hung up or
// killed) does not go on reading a terminal that is no longer its own.
void hang_up_with_parent();

// 1 when the DOS name and the host path name the same existing file (through
// links), else 0.
int same_file(const char* dos_name, const std::string& host_path);
// 1 when the two DOS names are the same existing file, else 0.
int same_dos_file(const char* a, const char* b);

} // namespace platform

namespace platform {

// Writes the line to standard error; errors are ignored.
void say_on_stderr(const std::string& line);

} // namespace platform
