// Document export from the command line: one document to one file, or
// many documents and folders (walked recursively, names matched against a
// pattern) into an output folder that mirrors the input, on every core.
// Outputs are written under a temporary name and renamed; an existing
// output is kept unless replacing was asked for, and an input is never
// written over.
#pragma once

#include <string>
#include <vector>

#include "convert/export_formats.h"
#include "core/params.h"

namespace convert {

struct ExportJob {
    std::vector<std::string> inputs; // files and folders
    std::string output;              // -o: the one output file
    std::string output_dir;          // --output-dir
    std::string params_path;         // --params; empty: as qe finds it
    std::string pattern = "*";       // names taken from folders
    Format to = fmt_none;
    int paper = -1;  // -1: the locale's
    int workers = 0; // 0: one per core
    bool force = false;
    int progress = -1; // -1: when standard error is a terminal
};

constexpr int export_ok = 0;
constexpr int export_failed = 1;
constexpr int export_usage = 2;

// Reads the parameter file for the job: the named one, else QE.PAR of the
// current folder, else the installed one, else built-in defaults (margins
// 10 and 75, tabs every 5 columns, 66-line forms of 54 lines). 0 with why
// when a named file cannot be read.
int load_export_params(const std::string& path, core::Params& params, std::string& why);

// Converts one document image in memory; folder is where its continuation
// documents are (PDF only). The format fmt_pdf uses the print engine and so
// must not run on two threads at once. 1 done; 0 with
// why set.
int export_bytes(const std::string& doc, Format to, const core::Params& params,
                 const PageSetup& page, const std::string& title, const std::string& folder,
                 std::string& out, std::string& why, std::string& note);

// Runs the job; messages go to standard error. Returns the exit status:
// export_ok when every document was converted or kept, export_failed when
// any could not be, export_usage for a job that cannot start.
int run_export(const ExportJob& job);

} // namespace convert
