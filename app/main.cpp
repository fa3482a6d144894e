/*
 * Passes the arguments to qe_main and returns its result.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
    return app::qe_main(argc, argv);
}
