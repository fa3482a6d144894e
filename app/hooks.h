// The one place where the program's layers are joined: every upcall hook of
// the lower layers and the menu's operations are set here at start-up.
#pragma once

namespace app {

// Sets term::hooks and menu_hooks to the program's operations.
// Commands that are not part of this build keep a null hook, so their keys
// and menu items say that they are not available.
void install_hooks();

} // namespace app
