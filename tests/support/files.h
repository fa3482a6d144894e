// Files in tests: whole-file reads and writes, and a fresh temporary copy of
// the sample working directory (the caller removes it with remove_all).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// /tmp/qe-TAG-XXXXXX holding a copy of sample/; empty when it cannot be made.
inline std::filesystem::path sample_dir(const std::string& tag) {
    std::string tmpl = "/tmp/qe-" + tag + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    std::filesystem::copy(std::filesystem::path(QE_SOURCE_DIR) / "sample", tmpl);
    return tmpl;
}

} // namespace test
