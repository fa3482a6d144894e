// A newcomer's first document in a real terminal (console mode): start qe in
// a copy of the sample directory, ENTER a document of three paragraphs, move
// around, delete a word and put it back, make a word bold, end and save it
// under a name, find the document format's bytes on disk, EDIT it again and
// quit without saving, and leave the program.
#include "app/newcomer_path.h"

TEST(NewcomerTmux, FirstDocumentConsoleMode) {
    newcomer::first_document("");
}
