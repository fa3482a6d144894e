// Console-mode fixture for the keyboard, message-line, field and box tests:
// a fresh settings record and heap, screen memory filled with a known
// pattern, and a scripted keyboard (term::backend.kbd_source) that also records what
// the message line showed whenever a key was taken while a message stood.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "core/settings.h"
#include "platform/near_heap.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "term/video.h"
#include "ui/clock.h"

#include "app/hooks.h"
#include "support/screen_mem.h"

namespace uitest {

struct Script {
    std::vector<int> bytes; // DOS bytes; -1 is one empty poll
    size_t at = 0;
    int empty_polls = 0;
    std::vector<std::string> messages; // message line text when a key was taken
    std::function<void()> on_key;      // runs before each key byte is handed out
};
inline Script script;

using test::attr_at;
using test::char_at;
using test::text_at;

inline std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

inline std::string row_text(int row) {
    return trimmed(text_at(0, row, 80));
}

inline std::string screen_dump() {
    std::string s;
    for (int r = 0; r < 25; ++r)
        s += row_text(r) + "\n";
    return s;
}

// The message line from msg_col to the row end, trailing blanks cut.
inline std::string message() {
    return trimmed(
        text_at(core::settings.msg_col, core::settings.msg_row, 80 - core::settings.msg_col));
}

// Error tones (beep) heard since the fixture started.
inline int beeps = 0;
inline void count_tone(uint16_t cycles, uint16_t high, uint16_t low) {
    if (cycles == 200 && high == 20 && low == 15) ++beeps;
}

inline int scripted_key() {
    if (script.at < script.bytes.size()) {
        int b = script.bytes[script.at++];
        if (b < 0) return -1;
        if (core::settings.msg_shown) script.messages.push_back(message());
        if (script.on_key) script.on_key();
        return b;
    }
    // Code that keeps waiting after the script ended would hang the test.
    if (++script.empty_polls > 20000) {
        std::fprintf(stderr, "a key is awaited after the script ended\n");
        std::abort();
    }
    return -1;
}

// Key codes as the program sees them: codes from 80h up go in as the
// extended pair 00h, scan code.
inline void keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) {
        if (c >= 0x80) script.bytes.push_back(0);
        script.bytes.push_back(c & (c >= 0x80 ? 0x7F : 0xFF));
    }
}

// DOS bytes as they are (characters 80h-FFh stay characters).
inline void raw(std::initializer_list<int> bytes) {
    for (int b : bytes)
        script.bytes.push_back(b);
}

inline void type(const std::string& text) {
    for (unsigned char c : text)
        script.bytes.push_back(c);
}

inline bool keys_used() {
    return script.at == script.bytes.size();
}

// Fills rows 0-24 with a pattern that no operation writes by itself.
inline void fill_pattern() {
    for (int i = 0; i < 80 * 25; ++i) {
        term::video_mem[i * 2] = uint8_t('A' + i % 26);
        term::video_mem[i * 2 + 1] = uint8_t(0x20 + i % 7);
    }
}

// Tiny programs that stand in for the second copy and the command
// interpreter of the hot keys: each adds its name and words to RAN.TXT in
// its directory. Named by exe_path and shell_path while it exists.
class ChildPrograms {
  public:
    ChildPrograms() {
        char tmpl[] = "/tmp/qehkXXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "";
        for (const char* name : {"copy", "shell"}) {
            const std::string path = dir_ + "/" + name;
            std::ofstream(path) << "#!/bin/sh\necho \"${0##*/}\" \"$@\" >> \"${0%/*}/RAN.TXT\"\n";
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        core::set_field(core::settings.exe_path, sizeof core::settings.exe_path,
                        (dir_ + "/copy").c_str());
        core::set_field(core::settings.shell_path, sizeof core::settings.shell_path,
                        (dir_ + "/shell").c_str());
    }
    ~ChildPrograms() { std::filesystem::remove_all(dir_); }
    // What ran so far, one program a line ("copy -Q", "shell").
    std::string ran() const {
        std::ifstream in(dir_ + "/RAN.TXT");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void forget() const { std::filesystem::remove(dir_ + "/RAN.TXT"); }

  private:
    std::string dir_;
};

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::settings = core::Settings{};
        app::install_hooks();
        app::set_window_top(0);
        core::settings.audio_off = 0;
        beeps = 0;
        term::backend.tone_hook = count_tone;
        platform::near_heap_init();
        std::memset(term::video_mem, 0, sizeof term::video_mem);
        for (int i = 0; i < 80 * 25; ++i) {
            term::video_mem[i * 2] = ' ';
            term::video_mem[i * 2 + 1] = 0x07;
        }
        script = Script{};
        term::backend.kbd_source = scripted_key;
        term::key_state.pending_key = 0;
        term::key_state.last_key = 0;
        term::key_state.alt_flag = 0;
        term::key_state.ctrl_flag = 0;
        ui::clock_reset();
    }

    void TearDown() override {
        term::backend.kbd_source = nullptr;
        term::backend.tone_hook = nullptr;
        script = Script{};
    }

    static uint8_t cls(uint16_t c) { return term::attr_of(c); }
};

} // namespace uitest
