#include "app/startup.h"

#include "app/settings.h"

namespace app {

int qe_main(int, char**) {
    settings = Settings{};
    return 0;
}

} // namespace app
