/*
 * Answers --help and --version before needing a terminal, then starts qe_main.
 */
#include "app/options.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    if (app::long_option(argc, argv)) return 0;
    if (!app::on_terminal()) return 1;
    return app::qe_main(argc, argv);
}
