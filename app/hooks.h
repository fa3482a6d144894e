// The one place where the program's layers are joined: every upcall hook of
// the lower layers is set here at start-up.
#pragma once

namespace app {

// Sets term::hooks to the program's operations.
void install_hooks();

} // namespace app
