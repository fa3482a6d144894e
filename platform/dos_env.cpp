/*
 * Environment lookups go to the host; the other two calls do nothing.
 */
#include "platform/dos_env.h"

#include <cstdlib>

namespace platform {

const char* dos_getenv(const char* name) {
    return std::getenv(name);
}

void install_crit() {}

void net_call() {}

} // namespace platform
