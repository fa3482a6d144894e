// The data directory is found from the running program's own file: copies of
// the datadir tool are placed in install trees laid out here and run from
// another directory, and each must report the data directory of its own tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;

// Runs program from the root directory; its standard output without the line
// end, and its exit status in status.
std::string run_from_root(const fs::path& program, int& status) {
    std::string out = test::run_output({program.string()}, "/", &status);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

class DataDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qe-datadir-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = fs::canonical(tmpl);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A program directory under prefix, nested deep enough that the data
    // path's ".." parts stay inside the temporary tree.
    fs::path bin_dir(const fs::path& prefix) {
        fs::path bin = prefix;
        int ups = 0;
        for (const fs::path& part : fs::path(QE_DATA_REL))
            ups += part == "..";
        for (int i = 0; i < ups; ++i)
            bin /= "sub";
        return bin / "bin";
    }

    fs::path root;
};

TEST_F(DataDirTest, FoundBesideTheProgramWhereverItIsInstalled) {
    enum Data { none, directory, plain_file };
    struct Case {
        const char* name;
        const char* prefix; // below the temporary directory
        Data data;
        bool via_link; // started through a symbolic link in another directory
    } cases[] = {
        {"no data directory", "plain", none, false},
        {"data directory", "usr", directory, false},
        {"prefix with a space", "my prefix", directory, false},
        {"a file where the directory belongs", "file", plain_file, false},
        {"linked from another bin directory", "opt", directory, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path bin = bin_dir(root / c.prefix);
        fs::create_directories(bin);
        fs::path program = bin / "qe";
        fs::copy_file(QE_DATADIR_TOOL, program);
        fs::path data = bin / QE_DATA_REL;
        std::string expected;
        if (c.data == directory) {
            fs::create_directories(data);
            expected = fs::canonical(data).string();
        } else if (c.data == plain_file) {
            fs::create_directories(data.parent_path());
            std::ofstream(data) << "not a directory";
        }
        fs::path started = program;
        if (c.via_link) {
            fs::path other = root / "elsewhere" / "bin";
            fs::create_directories(other);
            started = other / "qe";
            fs::create_symlink(program, started);
        }
        int status = -1;
        EXPECT_EQ(run_from_root(started, status), expected);
        EXPECT_EQ(status, 0) << "two calls gave different answers, or the tool did not run";
    }
}

TEST_F(DataDirTest, TheAnswerIsAbsoluteAndNormalised) {
    fs::path bin = bin_dir(root / "usr");
    fs::create_directories(bin);
    fs::create_directories(bin / QE_DATA_REL);
    fs::copy_file(QE_DATADIR_TOOL, bin / "qe");
    // The tree is reached through a linked directory and a path with "."
    // and ".." in it; the answer names the real directory plainly.
    fs::create_directory_symlink(root / "usr", root / "link");
    fs::path started =
        root / "link" / "." / fs::relative(bin, root / "usr") / ".." / bin.filename() / "qe";
    int status = -1;
    std::string got = run_from_root(started, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, fs::canonical(bin / QE_DATA_REL).string());
}

} // namespace
