#include "app/hooks.h"

#include "commands/hot_keys.h"
#include "docs/rescue.h"
#include "editor/render.h"
#include "term/hooks.h"
#include "ui/char_notice.h"
#include "ui/message.h"

namespace app {

void install_hooks() {
    term::hooks.clear_msg = ui::clear_msg;
    term::hooks.hot_key = commands::run_hot_key;
    term::hooks.hangup = docs::rescue_text;
    term::hooks.char_unavailable = ui::char_unavailable;
    term::hooks.paste_changed = ui::paste_changed;
    term::hooks.before_wait = editor::finish_paints;
}

} // namespace app
