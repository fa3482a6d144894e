// The newcomer's first document in ANSI mode (-a): the same path through a
// terminal emulator, where the questions are lines of text instead of boxes.
#include "app/newcomer_path.h"

TEST(NewcomerAnsi, FirstDocumentAnsiMode) {
    newcomer::first_document("-a");
}
