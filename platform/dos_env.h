// The DOS services the program uses beside files and the console: the
// environment, the critical-error vector and the network's print hand-off.
#pragma once

namespace platform {

// The value of an environment variable, or nullptr when it is not set.
const char* dos_getenv(const char* name);

// Function 25h for interrupt 24h: nothing to install, a failing file call
// simply fails.
void install_crit();

// Interrupt E0h with CX = 9F9Fh, the network's print hand-off: no network
// here, so it does nothing.
void net_call();

} // namespace platform
