// Host services of the converter's document export: whole files read with
// a size limit, outputs saved under a temporary name and then put in place
// (kept when one exists, unless replacing), name patterns, the monotonic
// clock for the progress bar, and workers on threads or in processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Reads the regular file at path (at most limit bytes) into out. 0 with why
// (the system's reason, or that it is a folder or too large) otherwise.
int read_regular_file(const std::string& path, std::size_t limit, std::string& out,
                      std::string& why);

constexpr int save_done = 0;
constexpr int save_kept = 1; // the file exists and replace was not asked for
constexpr int save_failed = 2;

// Writes data to a temporary file beside path (its folders made first) and
// puts it in place: with replace committed to disk first and renamed over
// path, without by a hard link that refuses an existing path. On failure path is
// as it was and the temporary file is gone. save_done, save_kept or
// save_failed with why.
int save_new_file(const std::string& path, const std::string& data, bool replace, std::string& why);

// 1 when path names a folder (symbolic links followed).
int is_folder(const std::string& path);
// 1 when both paths name the same existing file.
int same_file(const std::string& a, const std::string& b);
// 1 when name matches the shell pattern, letters in any case.
int name_matches(const std::string& pattern, const std::string& name);
// 1 when standard error is a terminal.
int std_err_is_terminal();
// Milliseconds of a clock that only goes forward.
uint64_t monotonic_ms();
// The processors this process may run on (at least 1).
int cpu_count();

// Runs work on n threads at once (the caller's among them) and returns
// when all have returned.
void run_on_threads(int n, const std::function<void()>& work);

// Sends one line (without its LF) from a worker process to the parent;
// false once the parent is gone.
using LineSender = std::function<bool(const std::string&)>;

// Forks n worker processes, each running child(k, send) for k = 0..n-1 and
// then ending; the parent hands every whole line a worker sent to on_line,
// in the order each worker sent them, and returns when all have ended. Call
// it before any thread is started. Returns the number of workers started.
int run_in_processes(int n, const std::function<void(int, const LineSender&)>& child,
                     const std::function<void(const std::string&)>& on_line);

} // namespace platform
