// Bytes for the printer reach a real spooler when the job ends: a private
// CUPS scheduler with a queue whose device is a file, a QE_PRINTER command
// that reads them on its standard input, and no spooler at all, where the
// bytes are kept in a print-image file and the message says where.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "print/print_fixture.h"

// Each test sets up a directory holding LETTER.DOC, chooses a spooler through environment
// variables, prints the letter headless with print_letter, and compares the bytes that arrive with
// the golden LETTER.PRN. A PRINTnn.PRN file in that directory is the sign that the bytes were kept
// instead of handed over, so the tests check for its absence as well as its presence. The
// PrivateCups fixture starts its own scheduler and defines a queue with the command helper run
// before the test body prints. Both run and the fixture pass environ on to the processes they
// start.
extern char** environ;

namespace {

using namespace printtest;

// The letter printed to the printer, leaving the program afterwards;
// report_key adds a key for the message that waits after a failing spooler.
test::RunResult print_letter(const fs::path& dir, const std::vector<std::string>& env,
                             bool report_key) {
    Answers a{"LETTER.DOC"};
    a.image = "";
    std::vector<test::Step> s = dialogue(a);
    // The pause gives the spooler time to fail and its message time to appear before the screen is
    // captured. The "report" screen is added only here, so a test that reads it must pass true;
    // the blank then answers the message.
    if (report_key) {
        s.push_back(test::gap_ms(500));
        s.push_back(test::snapshot("report"));
        s.push_back(test::keys(" "));
    }
    leave(s);
    test::RunOptions o;
    // An entry NAME=value gives the variable that value. A bare name such as QE_PRINTER_QUEUE asks
    // for the variable to be absent, so that the caller's own printer settings cannot decide the
    // outcome.
    o.env = env;
    return test::headless_run({"qe", "-o"}, dir.string(), s, o);
}

// The tests use different tags and remove the directory themselves as their last step; PrivateCups
// does so in TearDown.
fs::path letter_dir(const std::string& tag) {
    return work_dir(tag, small_params(), {{"LETTER.DOC", golden("LETTER.DOC")}});
}

// The mode is set after writing because a newly written file has no execute permission. The call
// replaces the whole mode with 0744, so only the owner can run the script.
void make_script(const fs::path& p, const std::string& body) {
    test::write_file(p, "#!/bin/sh\n" + body + "\n");
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// QE_PRINTER names the command; its name is one argument, never shell text,
// so a name with a blank and a semicolon runs that very file.
TEST(Spool, CommandNamedByQePrinterReadsTheBytes) {
    const fs::path dir = letter_dir("spoolcmd");
    const fs::path script = dir / "my printer;touch pwned";
    // Taking the directory from $0 puts got.prn beside the script whatever the working directory
    // is. The inner quotes are needed because the script's own path holds a blank and a semicolon.
    make_script(script, "cat > \"$(dirname \"$0\")/got.prn\"");
    const test::RunResult r =
        print_letter(dir, {"QE_PRINTER=" + script.string(), "QE_PRINTER_QUEUE"}, false);
    EXPECT_EQ(test::read_file(dir / "got.prn"), golden("LETTER.PRN")) << r.last().text();
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "PRINT01.PRN"));
    fs::remove_all(dir);
}

TEST(Spool, FailingCommandKeepsTheBytesAndSaysWhere) {
    const fs::path dir = letter_dir("spoolfail");
    make_script(dir / "broken", "cat >/dev/null; echo 'no print server is running' >&2; "
                                "echo 'second line' >&2; exit 3");
    test::write_file(dir / "PRINT01.PRN", "an older image");
    const test::RunResult r =
        print_letter(dir, {"QE_PRINTER=" + (dir / "broken").string(), "QE_PRINTER_QUEUE"}, true);
    EXPECT_TRUE(test::shows(r.screen("report"), "broken: no print server is running (status 3)"));
    EXPECT_FALSE(test::shows(r.screen("report"), "second line"));
    EXPECT_TRUE(test::shows(r.screen("report"), "Printed text kept in PRINT02.PRN"));
    EXPECT_EQ(test::read_file(dir / "PRINT01.PRN"), "an older image");
    EXPECT_EQ(test::read_file(dir / "PRINT02.PRN"), golden("LETTER.PRN"));
    fs::remove_all(dir);
}

// A spooler that does not end never holds the program: the progress screen
// says that it runs, Escape (or a spooler that takes no input for ten
// seconds) asks whether to stop it, N waits on and Y ends it and its
// children, keeping the bytes in PRINT01.PRN.
TEST(Spool, ASpoolerThatDoesNotEndIsStoppedOnRequest) {
    // Two copies of 2,000 lines make 1,000 pages of 136 bytes (3 top lines,
    // 4 lines, 5 bottom lines): more than a pipe holds.
    std::string big_doc, big_image;
    for (int i = 0; i < 2000; ++i)
        big_doc += "abcdefghijklmnopqrstuvw\r\n";
    big_doc += "\x1a";
    for (int p = 0; p < 1000; ++p) {
        big_image += "\r\n\r\n\r\n";
        for (int l = 0; l < 4; ++l)
            big_image += "     abcdefghijklmnopqrstuvw\r\n";
        big_image += "\r\n\r\n\r\n\r\n\r\n";
    }
    struct Case {
        const char* what;
        const char* body;
        bool big;      // the big document, else the letter
        bool escape;   // else the question comes by itself
        bool first_no; // N to the first question, then Escape and Y
    } cases[] = {
        {"never reads", "echo $$ > pid; exec sleep 60", false, true, false},
        {"reads everything, then waits", "echo $$ > pid; cat > got.prn; sleep 60", false, true,
         true},
        {"closes its input, then waits", "echo $$ > pid; exec 0<&-; sleep 60", false, true, false},
        {"takes no input for ten seconds", "echo $$ > pid; exec sleep 60", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = work_dir("spoolhang", small_params(),
                                      {{"LETTER.DOC", c.big ? big_doc : golden("LETTER.DOC")}});
        make_script(dir / "hang", std::string("cd \"$(dirname \"$0\")\"; ") + c.body);
        Answers a{"LETTER.DOC", c.big ? "002" : ""};
        a.image = "";
        std::vector<test::Step> s = dialogue(a);
        s.push_back(test::gap_ms(1000));
        s.push_back(test::snapshot("running"));
        if (c.escape) {
            if (c.first_no) {
                s.push_back(test::keys("\x1b"));
                s.push_back(test::gap_ms(300));
                s.push_back(test::keys("N"));
                s.push_back(test::gap_ms(500));
                s.push_back(test::snapshot("still"));
            }
            s.push_back(test::keys("\x1b"));
        } else {
            s.push_back(test::gap_ms(16000));
        }
        s.push_back(test::gap_ms(300));
        s.push_back(test::snapshot("ask"));
        s.push_back(test::keys("Y"));
        s.push_back(test::gap_ms(1500));
        s.push_back(test::snapshot("report"));
        s.push_back(test::keys(" "));
        leave(s);
        test::RunOptions o;
        o.env = {"QE_PRINTER=" + (dir / "hang").string(), "QE_PRINTER_QUEUE"};
        o.timeout_s = 60;
        // While the spooler runs the program looks for a key every 50 ms.
        o.settle_polls = 10;
        const test::RunResult r = test::headless_run({"qe", "-o"}, dir.string(), s, o);
        if (!c.big) { // the big document is still printing then
            EXPECT_TRUE(
                test::shows(r.screen("running"), "SENDING Document to the Printer: hang running"));
        }
        if (c.first_no) {
            EXPECT_TRUE(test::shows(r.screen("still"), "hang running"));
        }
        EXPECT_TRUE(test::shows(r.screen("ask"), "PRINTER hang still running; stop it? (Y/N):"));
        EXPECT_TRUE(test::shows(r.screen("report"), "Printed text kept in PRINT01.PRN"));
        EXPECT_TRUE(test::shows(r.screen("menu"), "3 PRINT a document"));
        EXPECT_EQ(test::read_file(dir / "PRINT01.PRN"), c.big ? big_image : golden("LETTER.PRN"));
        const int pid = std::atoi(test::read_file(dir / "pid").c_str());
        ASSERT_GT(pid, 0);
        EXPECT_NE(kill(pid, 0), 0) << "the spooler was ended";
        EXPECT_EQ(r.status, 0) << r.labels();
        fs::remove_all(dir);
    }
}

// Without lp on the PATH and without QE_PRINTER nothing can print.
TEST(Spool, NoSpoolerAtAllKeepsTheBytes) {
    const fs::path dir = letter_dir("nospool");
    // With an empty directory as the whole PATH, the search for lp ends in "No such file or
    // directory", the text expected in the message.
    fs::create_directory(dir / "emptybin");
    const test::RunResult r = print_letter(
        dir, {"PATH=" + (dir / "emptybin").string(), "QE_PRINTER", "QE_PRINTER_QUEUE"}, true);
    EXPECT_TRUE(test::shows(r.screen("report"), "PRINTER failed: lp: No such file or directory"));
    EXPECT_TRUE(test::shows(r.screen("report"),
                            "Printed text kept in PRINT01.PRN; Key SPACE to Continue:"));
    EXPECT_EQ(test::read_file(dir / "PRINT01.PRN"), golden("LETTER.PRN"));
    EXPECT_TRUE(test::shows(r.screen("menu"), "3 PRINT a document")) << "the key went on";
    fs::remove_all(dir);
}

// ---- A private CUPS scheduler ----

const char* find_cupsd() {
    // The first path that this user may execute wins. A null result makes the fixture skip its
    // test rather than fail it.
    for (const char* p : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}

// Runs a command with extra environment and waits: its exit status.
int run(const std::vector<std::string>& words, const std::vector<std::string>& env) {
    std::vector<std::string> all_env;
    for (char** e = environ; *e; ++e)
        all_env.push_back(*e);
    all_env.insert(all_env.end(), env.begin(), env.end());
    // These arrays hold pointers into words and all_env, so all_env has to be complete before they
    // are filled, and both must stay unchanged until the spawn. Each array ends with a null
    // pointer, as the spawn call requires.
    std::vector<char*> argv, envp;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : all_env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Their chatter ("scheduler is running", deprecation notes) is not the test's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The p variant searches the PATH, so callers can name lpstat and lpadmin without a directory.
    // Errors come back as the return value, and then there is no child to wait for.
    const int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A command killed by a signal also gives -1, so 0 is returned only for a normal, successful
    // exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PPD whose one filter passes raw bytes through unchanged, so the queue
// writes exactly what it was given into its device file.
const char* pass_through_ppd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QERAW.PPD"
*Manufacturer: "Quorvel tests"
*Product: "(Raw file)"
*ModelName: "Raw file"
*ShortNickName: "Raw file"
*NickName: "Raw file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
)PPD";

class PrivateCups : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* cupsd = find_cupsd();
        if (!cupsd) GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        dir = letter_dir("cups");
        ASSERT_FALSE(dir.empty());
        for (const char* d : {"spool", "tmp", "cache", "state", "log"})
            fs::create_directory(dir / d);
        fs::permissions(dir, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
        fs::permissions(dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
        // Its own socket file only: a TCP port picked beforehand could be taken
        // by someone else before the scheduler binds it.
        socket_path = (dir / "cups.sock").string();
        test::write_file(dir / "cupsd.conf",
                         "Listen " + socket_path +
                             "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                             "    Allow all\n  </Limit>\n</Policy>\n");
        std::string files =
            "ServerRoot " + dir.string() + "\nRequestRoot " + (dir / "spool").string() +
            "\nTempDir " + (dir / "tmp").string() + "\nCacheDir " + (dir / "cache").string() +
            "\nStateDir " + (dir / "state").string() + "\nErrorLog " +
            (dir / "log/error_log").string() + "\nAccessLog " + (dir / "log/access_log").string() +
            "\nPageLog " + (dir / "log/page_log").string() +
            "\nFileDevice Yes\nPrintcap /dev/null\n";
        // As root the scheduler runs filters as lp; as a user it stays that user.
        files += getuid() == 0 ? "SystemGroup root\n" : "";
        test::write_file(dir / "cups-files.conf", files);
        test::write_file(dir / "qeraw.ppd", pass_through_ppd);

        const std::string conf = (dir / "cupsd.conf").string();
        const std::string files_conf = (dir / "cups-files.conf").string();
        const char* argv[] = {cupsd, "-f", "-c", conf.c_str(), "-s", files_conf.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, cupsd, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        const std::vector<std::string> env = {"CUPS_SERVER=" + socket_path};
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            up = run({"lpstat", "-r"}, env) == 0;
        }
        ASSERT_TRUE(up) << test::read_file(dir / "log/error_log");
        ASSERT_EQ(run({"lpadmin", "-p", "qetest", "-E", "-v",
                       "file://" + (dir / "out.prn").string(), "-P", (dir / "qeraw.ppd").string()},
                      env),
                  0)
            << test::read_file(dir / "log/error_log");
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (!dir.empty()) fs::remove_all(dir);
    }

    fs::path dir;
    std::string socket_path;
    pid_t pid = 0;
};

TEST_F(PrivateCups, MenuItemThreePrintsTheImageIntoTheQueuesFile) {
    const test::RunResult r = print_letter(
        dir, {"QE_PRINTER_QUEUE=qetest", "QE_PRINTER", "CUPS_SERVER=" + socket_path}, false);
    const std::string want = golden("LETTER.PRN");
    std::string got;
    // The job is printed after the program has ended, so the file is polled for up to 150 times
    // 100 ms, about 15 seconds. Output longer than expected also ends the loop and then fails the
    // comparison.
    for (int i = 0; i < 150 && got.size() < want.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = test::read_file(dir / "out.prn");
    }
    EXPECT_EQ(got, want) << r.last().text() << "\n" << test::read_file(dir / "log/error_log");
    EXPECT_FALSE(fs::exists(dir / "PRINT01.PRN")) << "the spooler took the bytes";
}

} // namespace
