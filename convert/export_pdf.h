// A document to a PDF through the print engine: printed as the print
// dialogue prints it to disk with the given parameters, then drawn by the
// print-image converter. Both keep program-wide state: one document at a
// time in a process.
#pragma once

#include <string>

#include "convert/export_formats.h"
#include "core/params.h"

namespace convert {

// The PDF of the document file image doc into out; its continuation
// documents are looked up in folder. 0 with why set when
// the document could not be printed or the PDF not drawn; note may say
// what the PDF leaves out.
int to_pdf(const std::string& doc, const std::string& folder, const core::Params& params,
           const PageSetup& page, const std::string& title, std::string& out, std::string& why,
           std::string& note);

} // namespace convert
