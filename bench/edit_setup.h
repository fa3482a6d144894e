// Benchmarks that drive the editor in-process open their document as the
// menu's EDIT opens it, in a folder of the sample files made once (the
// working directory from then on), with the keys from a source of theirs.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/doccmds.h"
#include "app/hooks.h"
#include "app/settings.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/param_file.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "text/store.h"

namespace bench {

// name holding doc, loaded and ready for run_editor; keys come from kbd.
// tag names the folder (/tmp/qe-TAG-bench-...).
inline void open_for_edit(const char* tag, const std::string& name, const std::string& doc,
                          int (*kbd)()) {
    namespace fs = std::filesystem;
    static fs::path dir;
    if (dir.empty()) {
        std::string tmpl = std::string("/tmp/qe-") + tag + "-bench-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        fs::copy(fs::path(__FILE__).parent_path().parent_path() / "sample", dir);
        fs::current_path(dir);
        platform::dos_reset_drives();
    }
    std::ofstream(dir / name, std::ios::binary) << doc;
    fs::remove(dir / (name.substr(0, name.find('.')) + ".$$$"));
    core::settings = core::Settings{};
    core::params = core::Params{};
    app::set_window_top(0);
    core::settings.audio_off = 1;
    platform::near_heap_init();
    text::store.text_buf = 0;
    docs::set_glyphs();
    text::set_buf();
    text::null_buf();
    app::install_hooks();
    term::backend.kbd_source = kbd;
    term::key_state.pending_key = 0;
    core::set_field(core::settings.doc_name, sizeof core::settings.doc_name, name.c_str());
    if (app::edit_doc(1) != 0) std::abort();
    core::settings.in_doc = 1;
}

} // namespace bench
