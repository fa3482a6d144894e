// Starting programs: which host program a DOS name runs, which words it
// gets, and what the result says. argrec, a test tool, records the words.
#include "dos_fixture.h"

#include "platform/run.h"
#include "support/files.h"

#include <climits>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using dostest::DosTree;
namespace fs = std::filesystem;

// The programs the tests run or look up are expected beside the binary that the build names in
// QE_BINARY.
const fs::path tool_dir = fs::path(QE_BINARY).parent_path();

// A failed lookup becomes an empty string, so a table can list it like any other result.
std::string program_for(const char* name) {
    char out[PATH_MAX];
    return platform::exec_program(name, out, sizeof out) == 0 ? out : "";
}

class RunTest : public DosTree {
  protected:
    void SetUp() override {
        DosTree::SetUp();
        // The shell of whoever runs the tests must not decide what COMMAND.COM stands for.
        unsetenv("SHELL");
    }
    void put_program(const fs::path& p) {
        fs::create_directories(p.parent_path());
        // The copy keeps the permission bits, so it can be run under its new name.
        fs::copy_file(tool_dir / "argrec", p);
    }
};

TEST_F(RunTest, ADosProgramNameRunsItsLowerCaseSibling) {
    put_program(c_dir / "tools" / "mytool");
    put_program(c_dir / "Exact.EXE");
    test::write_file(c_dir / "plain.com", "not a program, but named as given");
    // A bare name is also looked for beside the test binary, as QE.EXE shows; one with a directory
    // is not. PLAIN.COM exists as named, so its extension stays. MYTOOL fails because the file is
    // in tools and not here.
    struct Case {
        const char* name;
        std::string program;
    } cases[] = {
        {"EXACT.EXE", (c_dir / "Exact.EXE").string()},
        {"TOOLS\\MYTOOL.EXE", (c_dir / "tools" / "mytool").string()},
        {"tools/MyTool.Com", (c_dir / "tools" / "mytool").string()},
        {"QE.EXE", (tool_dir / "qe").string()},
        {"ririviv.exe", (tool_dir / "ririviv").string()},
        {"PLAIN.COM", (c_dir / "plain.com").string()},
        {"TOOLS\\QE.EXE", ""},
        {"NOSUCH.EXE", ""},
        {"MYTOOL", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(program_for(c.name), c.program) << c.name;
}

TEST_F(RunTest, TheDosInterpreterIsTheUsersShellElseBinSh) {
    EXPECT_EQ(program_for("\\command.com"), "/bin/sh");
    setenv("SHELL", (tool_dir / "argrec").c_str(), 1);
    EXPECT_EQ(program_for("\\COMMAND.COM"), (tool_dir / "argrec").string());
    // A shell that does not exist is passed over rather than reported.
    setenv("SHELL", "/nonexistent/shell", 1);
    EXPECT_EQ(program_for("C:\\COMMAND.COM"), "/bin/sh");
    put_program(c_dir / "command");
    EXPECT_EQ(program_for("COMMAND.COM"), (c_dir / "command").string()) << "a sibling first";
}

TEST_F(RunTest, WordsAreCutAtFiveAndATailOf127) {
    // A blank before each word counts towards the 127. 1 + 100 leaves 26, which is a blank and 25
    // of the b's, and nothing for "c". 1 + 126 fills the tail exactly, so "y" is dropped.
    struct Case {
        const char* name;
        std::vector<std::string> in, out;
    } cases[] = {
        {"none", {}, {}},
        {"five", {"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5"}},
        {"the crossing word is cut",
         {std::string(100, 'a'), std::string(40, 'b'), "c"},
         {std::string(100, 'a'), std::string(25, 'b')}},
        {"exactly 127", {std::string(126, 'x'), "y"}, {std::string(126, 'x')}},
    };
    for (const Case& c : cases) {
        // The pointers refer to the strings in c.in, which stay put during the call.
        std::vector<const char*> words;
        for (const std::string& w : c.in)
            words.push_back(w.c_str());
        EXPECT_EQ(platform::exec_words(words.data(), int(words.size())), c.out) << c.name;
    }
}

// The words reach the program as they are: nothing reads them as a shell
// would. The program's exit status is not the result.
TEST_F(RunTest, TheProgramGetsItsWordsUntouchedAndIsWaitedFor) {
    put_program(c_dir / "rec");
    const char* words[] = {"a b;c", "$HOME", "`x`", "*"};
    EXPECT_EQ(platform::dos_exec("REC.EXE", words, 4), 0);
    // The file can be read at once only because dos_exec has waited for the program to end.
    EXPECT_EQ(test::read_file(c_dir / "ARGS.TXT"), " a b;c $HOME `x` *\n");

    const char* fail[] = {"-c", "exit 3"};
    // A result of 0 says that the program was started and has ended; its status 3 does not show.
    EXPECT_EQ(platform::dos_exec("/bin/sh", fail, 2), 0);
    EXPECT_EQ(platform::dos_exec("NOSUCH.EXE", nullptr, 0), -platform::dos_file_not_found);
    test::write_file(c_dir / "noexec", "data");
    // Without an execute bit the file is found but cannot be run, which is a different error from
    // a missing one.
    chmod((c_dir / "noexec").c_str(), 0644);
    EXPECT_EQ(platform::dos_exec("NOEXEC", nullptr, 0), -platform::dos_access_denied);
}

// Ctrl-C in a child's terminal reaches the whole process group: the program
// outlives it, and its own handling comes back afterwards.
TEST_F(RunTest, AnInterruptWhileAChildRunsLeavesTheProgramAlone) {
    // PPID is this test process, and either signal would end it by default.
    const char* kill_parent[] = {"-c", "kill -INT $PPID; kill -QUIT $PPID"};
    EXPECT_EQ(platform::dos_exec("/bin/sh", kill_parent, 2), 0);
    struct sigaction now {};
    // With no new action given, the call only reads the present one.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN) << "the interrupt is no longer ignored";
}

} // namespace
