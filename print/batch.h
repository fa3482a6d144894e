// Printing without the dialogue: a document's bytes laid out, paged and
// printed by the page engine with given parameters, as a print to disk
// would, continuation documents included, into a print-image file.
// For the converter's PDF export.
// The engine and the text store are program-wide, so one document prints
// at a time in a process.
#pragma once

#include <cstdint>
#include <string>

#include "core/params.h"

namespace print {

// Prints the document file image doc (up to its first 1Ah) with params
// into a new print-image file in tmp_dir (a host folder), streamed as it is
// made so that memory stays bounded whatever the document's statements say;
// image_path receives its path. A "CD:" line prints the document it names,
// looked up in folder, at its place; one that cannot be read is left out and
// note says so (the batch has no one to ask for another name). 1 done; 0 with
// why set when the document does not fit in the text store or the image
// could not be written (the file is then removed).
uint16_t print_document(const std::string& doc, const std::string& folder,
                        const core::Params& params, const std::string& tmp_dir,
                        std::string& image_path, std::string& why, std::string& note);

} // namespace print
