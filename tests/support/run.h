// Running a program from a test and reading what it writes.
#pragma once

#include <string>
#include <vector>

namespace test {

// Runs argv (argv[0] looked up on PATH unless it holds a "/"), in directory
// cwd when given, and returns what it wrote on standard output. status
// receives its exit status, -1 when it did not exit normally.
std::string run_output(const std::vector<std::string>& argv, const char* cwd = nullptr,
                       int* status = nullptr);

} // namespace test
