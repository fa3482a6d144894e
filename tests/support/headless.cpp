// A run is one forked child. The child's standard output goes to a file the
// parent reads afterwards; its records (snapshots, tones) go to a second
// file; its exit status comes back through waitpid. Nothing of a run is left
// in the parent's memory.
#include "support/headless.h"

#include "app/startup.h"
#include "core/settings.h"
#include "platform/dos_files.h"
#include "platform/dos_time.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/cp437.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/shadow.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

// Record kinds in the records file: 'S' snapshot, 'T' tone, 'E' ran out.
struct RecordHead {
    char kind;
    // Counts the body only, not this head. The parent steps over a record by it, whatever the
    // kind.
    uint32_t size;
};

// After this head the body holds 4000 bytes of screen memory, 2000 of shadow, more_rows * 80
// further shadow bytes, then the label. The label has no length of its own: it is what remains of
// the record. take_snapshot and headless_run must agree on this order.
struct SnapHead {
    int32_t cursor_col, cursor_row;
    uint64_t out_size;
    int32_t more_rows; // shadow rows after the first 25
};

struct ToneRec {
    uint16_t cycles, high, low;
    uint64_t out_size;
};

// The child's script state.
const std::vector<Step>* script = nullptr;
std::size_t step = 0;
std::size_t pos = 0;  // next byte of a bytes step, or 1 after a scan's 00h
int waited = 0;       // empty polls given in the current step
int64_t gap_end = -1; // when the current gap ends
// Used twice: as the limit of empty polls before each snapshot, and, once the script is used up,
// as the countdown to the end of the run.
int settle = 0;
bool waiting_reads_only = false;
int records_fd = -1;
bool finished = false;
int term_rows = 0; // the stand-in terminal's rows (0: none)

int64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Carries on after a short write or an interrupted one. Any other failure ends it silently, which
// can leave a cut-off record; the parent's size check stops there.
void write_all(int fd, const void* p, std::size_t n) {
    const char* s = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s += w;
        n -= std::size_t(w);
    }
}

void record(char kind, const void* a, std::size_t an, const void* b = nullptr, std::size_t bn = 0) {
    RecordHead h = {kind, uint32_t(an + bn)};
    write_all(records_fd, &h, sizeof h);
    write_all(records_fd, a, an);
    if (bn) write_all(records_fd, b, bn);
}

// Flushes first so that bytes still buffered are counted. Descriptor 1 is the run's output file by
// now, so its size is the number of bytes sent so far.
uint64_t out_size() {
    term::ansi_flush();
    struct stat st;
    return fstat(1, &st) == 0 ? uint64_t(st.st_size) : 0;
}

void take_snapshot(const std::string& label) {
    // Goes by the tallest screen, not by term_rows, so snapshots before and after a resize have
    // the same layout.
    const int more = term_rows ? core::screen_rows_max - 25 : 0;
    SnapHead h = {term::video.cursor_col, term::video.cursor_row, out_size(), more};
    std::vector<char> body(sizeof h + 25 * 80 * 2 + (25 + more) * 80 + label.size());
    char* p = body.data();
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    std::memcpy(p, term::video_mem, 25 * 80 * 2);
    p += 25 * 80 * 2;
    for (uint16_t r = 0; r < 25 + more; ++r)
        for (uint16_t c = 0; c < 80; ++c)
            *p++ = char(term::shadow_at(r, c));
    std::memcpy(p, label.data(), label.size());
    record('S', body.data(), body.size());
}

void on_tone(uint16_t cycles, uint16_t high, uint16_t low) {
    ToneRec t = {cycles, high, low, out_size()};
    record('T', &t, sizeof t);
}

// Reached when the script runs out, from the exit hook and from atexit. The flag lets the first of
// them take the "end" snapshot and turns the others into no-ops.
void finish_snapshot() {
    if (finished) return;
    finished = true;
    take_snapshot("end");
}

void at_exit() {
    finish_snapshot();
}

// The keyboard: one DOS byte a poll from the script, -1 while waiting.
int next_key() {
    // Returns before any counter is touched, so a look-ahead neither uses up a poll nor moves the
    // script.
    if (waiting_reads_only && term::key_state.kbd_peek) return -1;
    // Leaving the switch by break means the step is done, and the loop goes on to the next one
    // within the same poll. Snapshots, calls and resizes therefore need no poll of their own to
    // return from.
    for (;;) {
        if (step >= script->size()) {
            if (settle-- > 0) return -1;
            char none = 0;
            finish_snapshot();
            record('E', &none, 1);
            // The status 0 given here does not reach the test: the 'E' record makes the parent
            // report -1.
            _exit(0);
        }
        const Step& s = (*script)[step];
        switch (s.kind) {
        case Step::bytes:
            // The cast keeps bytes from 80h up positive; as a signed char, FFh would come out as
            // -1, which means no key.
            if (pos < s.data.size()) return static_cast<unsigned char>(s.data[pos++]);
            break;
        case Step::extended:
            // Takes two polls: ext(0x3B) answers 0, then 3Bh. The third poll finds pos at 2 and
            // moves on.
            if (pos == 0) {
                pos = 1;
                return 0;
            }
            if (pos == 1) {
                pos = 2;
                return s.n & 0xFF;
            }
            break;
        case Step::gap:
            // The gap is timed from the first poll that reaches it, not from the end of the step
            // before.
            if (gap_end < 0) gap_end = now_ms() + s.n;
            if (now_ms() < gap_end) {
                // Keeps a program that polls in a tight loop from spinning through the whole gap.
                usleep(200);
                return -1;
            }
            break;
        case Step::idle:
            if (waited < s.n) {
                ++waited;
                return -1;
            }
            break;
        case Step::snap:
            if (waited < settle) {
                ++waited;
                return -1;
            }
            take_snapshot(s.data);
            break;
        case Step::call: s.fn(); break;
        // The term_size hook reads term_rows at each call, so the program gets the new height the
        // next time it asks.
        case Step::resize: term_rows = s.n; break;
        }
        // These counters belong to one step. If pos stayed at 3 after "abc", the next bytes step
        // would lose its first three keys.
        ++step;
        pos = 0;
        waited = 0;
        gap_end = -1;
    }
}

// The program's exit: the last snapshot and the status go to the parent.
[[noreturn]] void finish_child(int status) {
    // Needed even when the "end" snapshot was taken earlier, since finish_snapshot then returns
    // without flushing.
    term::ansi_flush();
    finish_snapshot();
    _exit(status);
}

void set_env(const std::string& e) {
    // Splits at the first '=', so "A=b=c" sets A to "b=c", and "A=" sets it to an empty value
    // rather than removing it.
    std::size_t eq = e.find('=');
    if (eq == std::string::npos)
        unsetenv(e.c_str());
    else
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
}

int temp_file() {
    char name[] = "/tmp/qe-headless-XXXXXX";
    int fd = mkstemp(name);
    // The name goes at once while the descriptor keeps the file alive, so nothing stays in /tmp
    // even if the child is killed.
    if (fd >= 0) unlink(name);
    return fd;
}

std::string read_file(int fd) {
    std::string s;
    // The child's descriptors share their file offset with the parent's, so after the run it
    // stands at the end of what was written. Without the rewind nothing would be read.
    lseek(fd, 0, SEEK_SET);
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            s.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return s;
}

// The child's whole life. It must not return, or a second copy of the test program would carry on
// from headless_run. The set-up comes before the program's entry because the hooks, screen memory
// and heap have to be in place when it starts.
[[noreturn]] void run_child(const std::vector<std::string>& args, const std::string& dir,
                            const std::vector<Step>& steps, const RunOptions& o, int out_fd,
                            int rec_fd, int in_fd) {
    // SIGALRM ends the child unless it is handled, and the parent reports it as the signal. A
    // timeout_s of 0 sets no alarm.
    alarm(unsigned(o.timeout_s));
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    records_fd = rec_fd;
    // Ends with status 126 and no snapshot at all when dir cannot be entered.
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const char* e : {"LC_ALL", "LC_CTYPE", "NO_COLOR", "COLORTERM", "COMSPEC", "QE_DRIVES"})
        unsetenv(e);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    // Comes after the defaults so that a test can override them or bring back a variable removed
    // above.
    for (const std::string& e : o.env)
        set_env(e);

    term::backend.tty_disabled = 1;
    if (o.rows > 25) {
        term_rows = o.rows;
        // The lambda captures nothing and reads the global, which is how a later resize step shows
        // through.
        term::backend.term_size = [](int& cols, int& rows) {
            cols = 80;
            rows = term_rows;
        };
    }
    term::backend.exit_hook = finish_child;
    script = &steps;
    settle = o.settle_polls;
    waiting_reads_only = o.waiting_reads_only;
    term::backend.kbd_source = next_key;
    term::backend.tone_hook = on_tone;
    // Clears what fork copied from the parent's screen memory. It has to precede o.before, which
    // may fill it.
    std::memset(term::video_mem, 0, sizeof term::video_mem);
    platform::near_heap_init(o.heap_size ? o.heap_size : platform::heap_default_size);
    platform::dos_reset_drives();
    if (o.year)
        platform::set_fake_local_time(o.year, o.month, o.day, o.hour, o.minute, o.second,
                                      o.clock_advancing);
    if (o.before) o.before();
    // Catches a program that leaves through exit() instead of the hook. Handlers run in reverse
    // order of registration, so those the program adds later run before this snapshot.
    std::atexit(at_exit);

    // Points into the strings of args, which stay alive because this function never returns. argc
    // leaves out the closing null.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int status = (o.program ? o.program : app::qe_main)(int(args.size()), argv.data());
    finish_child(status);
}

} // namespace

Step keys(const std::string& text) {
    return Step{Step::bytes, text, 0};
}
Step ext(uint8_t scan) {
    return Step{Step::extended, "", scan};
}
Step gap_ms(int ms) {
    return Step{Step::gap, "", ms};
}
Step polls(int n) {
    return Step{Step::idle, "", n};
}
Step snapshot(const std::string& label) {
    return Step{Step::snap, label, 0};
}
Step resize_rows(int rows) {
    return Step{Step::resize, "", rows};
}
// fn works on the child's memory: variables it changes keep their old values in the test, while
// files it writes are there for both.
Step call(void (*fn)()) {
    return Step{Step::call, "", 0, fn};
}

std::string Screen::line(int row) const {
    std::string s;
    // 00h turns into a space before the trim, so a row that was never written gives an empty
    // string.
    for (int c = 0; c < 80; ++c)
        s += ch(row, c) ? char(ch(row, c)) : ' ';
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// There is no newline after the last row. Text that runs over a row's end is found only with the
// "\n" in it, after the trimmed blanks.
std::string Screen::text() const {
    std::string s;
    for (int r = 0; r < 25; ++r) {
        if (r) s += '\n';
        s += line(r);
    }
    return s;
}

std::string Screen::shadow_line(int row) const {
    std::string s(80, ' ');
    for (int c = 0; c < 80; ++c)
        s[std::size_t(c)] = char(shadow_at(row, c));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

uint8_t Screen::shadow_at(int row, int col) const {
    if (row < 0 || col < 0 || col >= 80) return ' ';
    if (row < 25) return shadow[row * 80 + col];
    // Rows from 25 on are stored from index 0: row 26, column 3 is byte 83. Past the end, or with
    // no extra rows recorded, the answer is a space.
    const std::size_t i = std::size_t(row - 25) * 80 + std::size_t(col);
    return i < shadow_more.size() ? uint8_t(shadow_more[i]) : ' ';
}

std::string Screen::shadow_utf8(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c) {
        char u[4];
        const int n = term::cp437_utf8(shadow_at(row, c), u);
        out.append(u, std::size_t(n));
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

namespace {

// One static object, so references to it stay valid and shows can recognise it by its address.
const Screen& missing_screen() {
    static Screen blank = [] {
        Screen s;
        s.label = "(missing)";
        return s;
    }();
    return blank;
}

} // namespace

::testing::AssertionResult shows(const Screen& s, const std::string& text) {
    bool there = s.text().find(text) != std::string::npos;
    ::testing::AssertionResult r =
        there ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    r << "screen \"" << s.label << "\" " << (there ? "shows" : "does not show") << " \"" << text
      << "\"";
    if (&s != &missing_screen()) r << ":\n" << s.text();
    return r;
}

std::string RunResult::labels() const {
    std::string s;
    for (const Screen& sc : screens)
        s += (s.empty() ? "\"" : ", \"") + sc.label + "\"";
    return s.empty() ? "none" : s;
}

const Screen& RunResult::screen(const std::string& label, const char* file, int line) const {
    // The reference handed back points into screens, so it lasts only as long as this RunResult
    // and its vector are left alone.
    const Screen* found = nullptr;
    int n = 0;
    for (const Screen& s : screens)
        if (s.label == label) {
            if (!found) found = &s;
            ++n;
        }
    if (n == 1) return *found;
    // Records a failure without ending the test, which is why a screen still has to be returned.
    ADD_FAILURE_AT(file, line) << (n == 0 ? "no snapshot labelled \""
                                          : "more than one snapshot labelled \"")
                               << label << "\"; the run recorded " << labels() << " (status "
                               << status << ", signal " << signal
                               << (ran_out ? ", ran out of keys)" : ")");
    return missing_screen();
}

const Screen& RunResult::last(const char* file, int line) const {
    if (!screens.empty()) return screens.back();
    ADD_FAILURE_AT(file, line) << "the run recorded no snapshot at all (status " << status
                               << ", signal " << signal << ")";
    return missing_screen();
}

RunResult headless_run(const std::vector<std::string>& args, const std::string& dir,
                       const std::vector<Step>& steps, const RunOptions& options) {
    RunResult result;
    int out_fd = temp_file(), rec_fd = temp_file(), in_fd = temp_file();
    // The result still has its defaults here, status -1 and no screens, so last() reports the
    // failed set-up.
    if (out_fd < 0 || rec_fd < 0 || in_fd < 0) return result;
    // Written and rewound before the fork, since the child reads from the shared offset.
    write_all(in_fd, options.stdin_bytes.data(), options.stdin_bytes.size());
    lseek(in_fd, 0, SEEK_SET);

    pid_t pid = fork();
    if (pid == 0) run_child(args, dir, steps, options, out_fd, rec_fd, in_fd);
    int st = 0;
    // Waits again when a signal interrupts it. If fork failed, pid is -1, the loop is skipped and
    // status stays -1.
    while (pid > 0 && waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (pid > 0 && WIFEXITED(st))
        result.status = WEXITSTATUS(st);
    else if (pid > 0 && WIFSIGNALED(st))
        result.signal = WTERMSIG(st);

    result.out = read_file(out_fd);
    std::string recs = read_file(rec_fd);
    for (std::size_t at = 0; at + sizeof(RecordHead) <= recs.size();) {
        RecordHead h;
        // Copied rather than cast, because labels of any length leave later records at unaligned
        // offsets.
        std::memcpy(&h, recs.data() + at, sizeof h);
        at += sizeof h;
        // A record cut short, as when the child was killed while writing it, ends the reading; the
        // complete ones before it are kept.
        if (at + h.size > recs.size()) break;
        const char* body = recs.data() + at;
        at += h.size;
        if (h.kind == 'S' && h.size >= sizeof(SnapHead) + 25 * 80 * 3) {
            Screen s;
            SnapHead sh;
            std::memcpy(&sh, body, sizeof sh);
            s.cursor_col = sh.cursor_col;
            s.cursor_row = sh.cursor_row;
            s.out_size = sh.out_size;
            body += sizeof sh;
            std::memcpy(s.cells, body, sizeof s.cells);
            std::memcpy(s.shadow, body + sizeof s.cells, sizeof s.shadow);
            const std::size_t more = std::size_t(sh.more_rows) * 80;
            // With no extra rows and the label "menu", h.size is fixed + 4, and those last 4 bytes
            // become the label. The check below keeps that subtraction from going under zero.
            const std::size_t fixed = sizeof sh + sizeof s.cells + sizeof s.shadow;
            if (h.size < fixed + more) continue;
            s.shadow_more.assign(body + sizeof s.cells + sizeof s.shadow, more);
            s.label.assign(body + sizeof s.cells + sizeof s.shadow + more, h.size - fixed - more);
            result.screens.push_back(s);
        } else if (h.kind == 'T' && h.size == sizeof(ToneRec)) {
            ToneRec t;
            std::memcpy(&t, body, sizeof t);
            result.tones.push_back(Tone{t.cycles, t.high, t.low, std::size_t(t.out_size)});
        } else if (h.kind == 'E') {
            result.ran_out = true;
        }
    }
    // The child left with status 0, which would otherwise pass for a normal end of the program.
    if (result.ran_out) result.status = -1;
    close(out_fd);
    close(rec_fd);
    close(in_fd);
    return result;
}

} // namespace test
