// Where the installed data files (help files, the default QE.PAR) are: the
// install tree keeps the program and its data under one prefix, so the data
// directory is found from the running program's own place.
#pragma once

namespace platform {

// The absolute, normalised directory of the installed data files, or "" when
// the running program's place is unknown or no such directory exists beside
// it. Worked out at the first call; later calls return the same text.
const char* data_dir();

} // namespace platform
