/*
 * Passes the command line to the checker and returns its status.
 */
#include "spell/checker.h"

int main(int argc, char** argv) {
    return spell::checker_main(argc, argv);
}
