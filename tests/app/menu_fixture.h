// Console-mode fixture for the menu, parameter, list and help tests: a fresh
// settings record and heap, a scripted keyboard through term::backend.kbd_source,
// screen memory read back as text, and a private working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/settings.h"
#include "core/params.h"
#include "core/settings.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/video.h"
#include "ui/rect.h"

#include "app/hooks.h"
#include "support/screen_mem.h"

namespace menutest {

// Key codes as the program sees them; codes from 80h up are sent as the
// extended pair 00h, scan code.
constexpr uint16_t k_return = 0x0D, k_esc = 0x1B, k_ctrl_e = 0x05, k_del = 0xD3;
constexpr uint16_t k_f1 = 0xBB, k_f3 = 0xBD, k_f10 = 0xC4, k_alt_f10 = 0xF1;
constexpr uint16_t k_up = 0xC8, k_down = 0xD0, k_left = 0xCB, k_right = 0xCD, k_end = 0xCF;
// One empty poll in the script, so that waiting code sees "no key" once.
constexpr uint16_t k_idle = 0xFFFF;
// An empty poll that also takes a copy of screen memory (see shot()).
constexpr uint16_t k_shot = 0xFFFE;

struct Script {
    std::vector<int> bytes;
    size_t at = 0;
    int empty_polls = 0;
    std::vector<std::vector<uint8_t>> shots;
};
inline Script script;

// Hands out the scripted bytes; a program that keeps waiting after the
// script ended would hang the test, so it is stopped with a message.
inline int scripted_key() {
    if (script.at < script.bytes.size()) {
        int b = script.bytes[script.at++];
        if (b == -2) script.shots.emplace_back(term::video_mem, term::video_mem + 80 * 25 * 2);
        return b >= 0 ? b : -1;
    }
    if (++script.empty_polls > 20000) {
        std::fprintf(stderr, "the program waits for a key after the script ended\n");
        std::abort();
    }
    return -1;
}

inline void keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) {
        if (c == k_idle) {
            script.bytes.push_back(-1);
        } else if (c == k_shot) {
            script.bytes.push_back(-2);
        } else if (c >= 0x80) {
            script.bytes.push_back(0);
            script.bytes.push_back(c & 0x7F);
        } else {
            script.bytes.push_back(c);
        }
    }
}

inline void type(const std::string& text) {
    for (unsigned char c : text)
        script.bytes.push_back(c);
}

// Puts the n-th copy taken by k_shot back into screen memory, to be read
// with the helpers below.
inline void shot(size_t n) {
    ASSERT_LT(n, script.shots.size()) << "no such screen copy";
    std::memcpy(term::video_mem, script.shots[n].data(), script.shots[n].size());
}

inline bool keys_used() {
    return script.at == script.bytes.size();
}

using test::attr_at;
using test::char_at;
using test::row_text;
using test::text_at;

inline std::string screen_dump() {
    std::string s;
    for (int r = 0; r < 25; ++r)
        s += row_text(r) + "\n";
    return s;
}

// The message line's text (row msg_row from msg_col), trailing blanks cut.
inline std::string message() {
    std::string s =
        text_at(core::settings.msg_col, core::settings.msg_row, 80 - core::settings.msg_col);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A fresh program state in console mode, working in a temporary directory
// that is removed afterwards.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qe-menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        unsetenv("QE_DRIVES");
        platform::dos_reset_drives();

        core::settings = core::Settings{};
        app::set_window_top(0);
        core::settings.audio_off = 1;
        core::settings.drive = 'C';
        app::install_hooks();
        core::params = core::Params{};
        platform::near_heap_init();
        std::memset(term::video_mem, 0, sizeof term::video_mem);
        for (int i = 0; i < 80 * 25; ++i) {
            term::video_mem[i * 2] = ' ';
            term::video_mem[i * 2 + 1] = 0x07;
        }
        ui::clock_reset();
        script = Script{};
        term::backend.kbd_source = scripted_key;
        term::key_state.pending_key = 0;
    }

    void TearDown() override {
        term::backend.kbd_source = nullptr;
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    // The attribute byte of a class as the program computes it.
    static uint8_t cls(uint16_t c) { return term::attr_of(c); }

    std::string dir;
    std::filesystem::path old_dir;
};

} // namespace menutest
