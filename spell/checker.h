// The spelling checker ririviv: a full-screen, word-by-word check of a
// document with hunspell, on the same terminal layer as the word processor.
//   ririviv [-a] [-d DICTIONARY] [--] DOCUMENT [SPECIAL]
// Each unknown word is shown in reverse video in its line with the lines around
// it and hunspell's suggestions numbered; the user replaces it (a suggestion
// or a typed word), skips it once or everywhere, adds it to the special
// dictionary, or quits keeping or abandoning the changes. The document is
// rewritten, safely, only when a word was replaced.
#pragma once

namespace spell {

// Runs the checker; the exit status: 0 done (also after abandoning, and
// after --help or --version), 1 the document, the dictionary or the rewrite
// failed, the document was a dictionary, or standard input or output is no
// terminal, 2 a wrong command line.
int checker_main(int argc, char** argv);

} // namespace spell
