// The document-file fixture: a private working directory that plain DOS
// names land in, a fresh store, whole-file helpers and the editor's ways to
// load and save.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "docs/docfile.h"
#include "editor/cursor.h"
#include "platform/dos_files.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "text/store_fixture.h"

namespace docfile_test {

using namespace store_test;
using text::Pos;

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spit(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

inline std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

// The document: the non-free bytes from doc_start up to the first 1Ah.
inline std::string document() {
    std::string out;
    Pos p = text::marks[text::doc_start];
    for (int guard = 0; guard < 70000; ++guard) {
        uint8_t c = text::byte_at(p);
        if (c == text::ch_end) break;
        if (c) out += char(c);
        Pos n = p;
        text::next_byte(n);
        if (n == p) break;
        p = n;
    }
    return out;
}

// Key bytes for the waits after a message: Return whenever asked.
inline int give_return() {
    return key_with_snapshot('\r');
}

// A private working directory: the process's current directory, so that
// plain DOS names land in it.
class DocFile : public ::testing::Test {
  protected:
    std::string dir;
    std::string old_cwd;
    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        char tmpl[] = "/tmp/qe_docfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        platform::dos_reset_drives();
        ASSERT_TRUE(fresh_store());
        clear_screen_mem();
        term::backend.kbd_source = give_return;
    }
    void TearDown() override {
        term::backend.kbd_source = nullptr;
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        platform::dos_reset_drives();
        for (const auto& e : entries(dir))
            unlink((dir + "/" + e).c_str());
        rmdir(dir.c_str());
    }
    std::string path(const std::string& name) { return dir + "/" + name; }

    // The editor's way to load: reset, read_doc, the two passes.
    uint16_t load(const char* name, uint16_t* deleted = nullptr) {
        text::set_buf();
        text::null_buf();
        editor::work.pos = text::marks[text::doc_start];
        uint16_t ok = docs::read_doc(name);
        docs::set_doc_start();
        uint16_t d = docs::del_extra_nl();
        if (deleted) *deleted = d;
        return ok;
    }
    // The save's way: from the buffer start to the end.
    uint16_t save(const char* name) {
        return docs::write_doc(name, text::store.text_base, docs::to_end);
    }
};

} // namespace docfile_test
