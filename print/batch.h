// Printing without the dialogue: a document's bytes laid out, paged and
// printed by the page engine with given parameters, as a print to disk
// would, continuation documents included, into the bytes of a print image.
// For the converter's PDF export.
// The engine and the text store are program-wide, so one document prints
// at a time in a process.
#pragma once

#include <cstdint>
#include <string>

#include "core/params.h"

namespace print {

// Prints the document file image doc (up to its first 1Ah) with params
// into image (replaced). A "CD:" line prints the document it names, looked
// up in folder, at its place; one that cannot be read is left out and note
// says so (the batch has no one to ask for another name). 1 done; 0 with
// why set when the document does not fit in the text store.
uint16_t print_document(const std::string& doc, const std::string& folder,
                        const core::Params& params, std::string& image, std::string& why,
                        std::string& note);

} // namespace print
