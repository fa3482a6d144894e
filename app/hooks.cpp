/*
 * Stores a ui function and a commands function in two term::hooks fields.
 */
#include "app/hooks.h"

#include "commands/hot_keys.h"
#include "term/hooks.h"
#include "ui/char_notice.h"

namespace app {

void install_hooks() {
    term::hooks.message = ui::key_message;
    term::hooks.hot_key = commands::run_hot_key;
}

} // namespace app
