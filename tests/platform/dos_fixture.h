// A private directory tree for the DOS service tests: <root>/c is the
// process's directory (on drive C), <root>/a and <root>/d are drives A and D
// through QE_DRIVES. Everything is removed and the drives reset afterwards.
#pragma once

#include "platform/dos_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace dostest {

namespace fs = std::filesystem;

class DosTree : public ::testing::Test {
  protected:
    fs::path root, c_dir, a_dir, d_dir;
    fs::path old_cwd;

    void SetUp() override {
        old_cwd = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "dosfs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = fs::canonical(tmpl);
        c_dir = root / "c";
        a_dir = root / "a";
        d_dir = root / "d";
        fs::create_directories(c_dir);
        fs::create_directories(a_dir);
        fs::create_directories(d_dir);
        fs::current_path(c_dir);
        map("A=" + a_dir.string() + ";D=" + d_dir.string());
    }

    void TearDown() override {
        fs::current_path(old_cwd);
        unsetenv("QE_DRIVES");
        platform::dos_reset_drives();
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // Sets QE_DRIVES and lets the layer read it and the process's directory.
    void map(const std::string& drives) {
        setenv("QE_DRIVES", drives.c_str(), 1);
        platform::dos_reset_drives();
    }

    static void put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The host path a DOS name stands for, or "error N".
    static std::string host(const char* dos_name) {
        char out[platform::host_path_max];
        int r = platform::dos_host_path(dos_name, out, sizeof out);
        return r == 0 ? std::string(out) : "error " + std::to_string(-r);
    }

    static std::string cwd_of(int drive) {
        char out[80];
        int r = platform::dos_getcwd(drive, out, sizeof out);
        return r == 0 ? std::string(out) : "error " + std::to_string(-r);
    }
};

} // namespace dostest
