#include "app/hooks.h"

#include "app/doccmds.h"
#include "app/menu.h"
#include "commands/attrs.h"
#include "commands/help.h"
#include "commands/hot_keys.h"
#include "docs/docfile.h"
#include "docs/rescue.h"
#include "docs/save.h"
#include "editor/editor.h"
#include "editor/hooks.h"
#include "editor/render.h"
#include "platform/dos_env.h"
#include "term/hooks.h"
#include "ui/message.h"

namespace app {

void install_hooks() {
    term::hooks.clear_msg = ui::clear_msg;
    term::hooks.hot_key = commands::run_hot_key;
    term::hooks.hangup = docs::rescue_text;
    term::hooks.before_wait = editor::finish_paints;

    editor::hooks.help = commands::help;
    editor::hooks.toggle_attr = commands::toggle_attr;
    editor::hooks.clear_attrs = commands::clear_attrs;
    editor::hooks.attr_bar = commands::show_attr_bar;

    menu_hooks.enter_doc = enter_doc;
    menu_hooks.edit_doc = edit_doc;
    menu_hooks.run_editor = editor::run_editor;
    menu_hooks.delete_doc = delete_doc;
    menu_hooks.rename_doc = rename_doc;
    menu_hooks.abandon_doc = docs::abandon_doc;
    menu_hooks.unlock_doc = docs::unlock_doc;
    menu_hooks.network_call = platform::net_call;
}

} // namespace app
