// A wall clock that a test sets for a program it runs in a terminal:
// libfaketime, preloaded, reads the local time from a file at every reading,
// so the program's clock stands where the test put it until the test moves it.
//
//   test::FakeClock clock(dir / "clock");
//   if (!clock.available()) GTEST_SKIP() << ...;
//   clock.set("2024-03-05 14:30:00");
//   t.start(clock.env() + QE_BINARY + " -o");   // a shell command
//   clock.set("2024-03-05 14:31:00");           // the next reading sees it
//
// The monotonic clock stays real, so the program's waits still end. The file
// goes with the object.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "support/files.h"

namespace test {

class FakeClock {
  public:
    explicit FakeClock(std::filesystem::path file) : file_(std::move(file)) {
        std::error_code ec;
        for (const auto& d : std::filesystem::directory_iterator("/usr/lib", ec)) {
            const auto lib = d.path() / "faketime" / "libfaketime.so.1";
            if (std::filesystem::exists(lib, ec)) library_ = lib.string();
        }
    }

    ~FakeClock() {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    bool available() const { return !library_.empty(); }

    // "YYYY-MM-DD hh:mm:ss", local time.
    void set(const std::string& local_time) const { write_file(file_, local_time + "\n"); }

    // The environment words to put before the program in a shell command. A
    // sanitizer runtime that is not the first library loaded is told to go on.
    std::string env() const {
        return "LD_PRELOAD='" + library_ + "' FAKETIME_TIMESTAMP_FILE='" + file_.string() +
               "' FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 "
               "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
    }

  private:
    std::filesystem::path file_;
    std::string library_;
};

} // namespace test
