#include "app/hooks.h"

#include "app/doccmds.h"
#include "app/menu.h"
#include "commands/aux_docs.h"
#include "commands/edit_loop.h"
#include "commands/hot_keys.h"
#include "commands/shell.h"
#include "docs/docfile.h"
#include "docs/rescue.h"
#include "docs/save.h"
#include "editor/render.h"
#include "platform/dos_env.h"
#include "print/job.h"
#include "term/hooks.h"
#include "ui/char_notice.h"
#include "ui/message.h"

namespace app {

void install_hooks() {
    term::hooks.clear_msg = ui::clear_msg;
    term::hooks.hot_key = commands::run_hot_key;
    term::hooks.hangup = docs::rescue_text;
    commands::hot_key_action = commands::run_program_key;
    commands::hot_key_reload = commands::reload_checked_doc;
    term::hooks.char_unavailable = ui::char_unavailable;
    term::hooks.paste_changed = ui::paste_changed;
    term::hooks.before_wait = editor::finish_paints;

    commands::param_reload = set_glyphs;

    menu_hooks.enter_doc = enter_doc;
    menu_hooks.edit_doc = edit_doc;
    menu_hooks.run_editor = commands::run_editor;
    menu_hooks.print_job = print::print_job;
    menu_hooks.delete_doc = delete_doc;
    menu_hooks.rename_doc = rename_doc;
    menu_hooks.abandon_doc = docs::abandon_doc;
    menu_hooks.unlock_doc = docs::unlock_doc;
    menu_hooks.network_call = platform::net_call;
}

} // namespace app
