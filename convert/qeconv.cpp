// qeconv: a print image (the raw stream qe sends to a printer) to a PDF or
// to UTF-8 text, from a file or standard input to a file or standard
// output. Called with the five or six arguments of a CUPS filter (job,
// user, title, copies, options[, file]) it writes a PDF to standard output.
// With --document it exports documents instead (convert/export_batch.h).
#include "convert/convert.h"
#include "convert/export_batch.h"
#include "convert/page_image.h"
#include "platform/export_host.h"
#include "platform/host_io.h"
#include "platform/paper.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The status values are also handed through the option readers, whose -1 for "go on" must stay
// distinct from all three.
constexpr int exit_done = 0;
constexpr int exit_failed = 1; // the input could not be read or the output not written
constexpr int exit_usage = 2;
// lines_named compares with this after each digit, and so its int never grows past 10009 (1000
// followed by a 9).
constexpr int max_lines = 1000;

// The limits are spelled out as plain text, so a change to max_lines has to be repeated here and
// in the --lines message of read_options.
constexpr const char* usage_text =
    "Usage: qeconv [OPTION]... [FILE]\n"
    "Convert a Quorvel print image (the print stream: text, overprints, printer\n"
    "codes) to a PDF or to UTF-8 text. With no FILE, or when FILE is -, read\n"
    "standard input.\n"
    "\n"
    "  -o, --output=FILE  write to FILE instead of standard output\n"
    "      --pdf          write a PDF (the default unless FILE of -o ends in .txt)\n"
    "      --text         write UTF-8 text: LF line ends, a form feed between pages\n"
    "      --paper=SIZE   a4 or letter (default: the paper of the locale, LC_PAPER)\n"
    "      --lines=N      lines on one form, 1 to 1000 (default 66); form feeds\n"
    "                     end pages too\n"
    "      --title=TEXT   the PDF's title (default: the name of FILE; empty: none)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "With --document, convert documents (not print images) instead:\n"
    "  qeconv --document FILE -o OUT     (OUT - for standard output, with --to)\n"
    "  qeconv --document --to=FORMAT [--output-dir=DIR] FILE-OR-FOLDER...\n"
    "      --to=FORMAT    odt, docx, html, md, txt or pdf (default: OUT's extension)\n"
    "      --output-dir=DIR  write there, mirroring the folders given\n"
    "                     (default: beside each document)\n"
    "      --pattern=GLOB names taken from folders, in any case (default: *;\n"
    "                     .BAK, .$$$, .PAR and .PRN files are never taken)\n"
    "      --params=FILE  the parameter file (default: QE.PAR here, else the\n"
    "                     installed one)\n"
    "      --force        replace existing outputs (default: keep them)\n"
    "      --jobs=N       documents converted at once (default: one per core)\n"
    "      --paper=SIZE   as above, for ODT, DOCX and PDF pages\n"
    "Folders are walked recursively. A progress bar is shown when standard error\n"
    "is a terminal; unreadable documents are named and skipped.\n"
    "\n"
    "As a CUPS filter: qeconv JOB USER TITLE COPIES OPTIONS [FILE] writes a PDF to\n"
    "standard output, on the paper the options' media or PageSize name.\n"
    "\n"
    "Exit status: 0 when the output was written (with --document: every document\n"
    "converted or kept), 1 when an input could not be read or an output not\n"
    "written, 2 for a bad option.\n";

// One conversion as asked for on the command line. The pointers lead into argv and are not owned.
// The -1 values mean "not given" and stay so until convert_image settles them, because the output
// name may come after the other options.
struct Job {
    const char* input = nullptr;  // nullptr: standard input
    const char* output = nullptr; // nullptr: standard output
    int kind = -1;                // -1: by the output name
    int paper = -1;               // -1: the locale's
    int lines = print::default_form_lines;
    std::string title;
    // Tells --title= (no title wanted) from no --title at all, where the name of the input file
    // steps in.
    bool title_given = false; // --title, also an empty one
    // Set by main alone. It changes the form of error messages and lifts the ban on writing a PDF
    // to a terminal.
    bool cups = false;
};

// Returns the exit status so that a caller can report and leave in one statement. CUPS reads a
// filter's standard error line by line and takes the "ERROR: " prefix as the level of the message.
int fail(const Job& job, const std::string& what) {
    platform::std_err(std::string(job.cups ? "ERROR: " : "") + "qeconv: " + what + "\n");
    return exit_failed;
}

// The result must not be 0: read_options and read_document_options take 0 from read_paper as
// success.
int usage_error(const std::string& what) {
    platform::std_err("qeconv: " + what + "\nTry 'qeconv --help' for more information.\n");
    return exit_usage;
}

// Only a is folded, so b has to be given in lower case: "A4" matches "a4", but "a4" would not
// match "A4". Only ASCII letters are folded, whatever the locale.
bool same_folded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        if (x != *b) return false;
    }
    // The loop ends at the first NUL of either string; the two are equal only if both end there,
    // so "a4" does not match "a4x".
    return *a == *b;
}

// The callers tell a paper from no paper by the sign, so the platform's paper numbers must not be
// negative.
int paper_named(const char* name) {
    if (same_folded(name, "a4")) return platform::paper_a4;
    if (same_folded(name, "letter")) return platform::paper_letter;
    return -1;
}

// Accepts plain decimal digits only, no sign or blank: "066" gives 66, while "0", "1001", "+5" and
// an empty text give -1.
int lines_named(const char* text) {
    int n = 0;
    if (*text == 0) return -1;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        n = n * 10 + (*p - '0');
        // Tested inside the loop, not after it, so that a long row of digits cannot overflow n.
        if (n > max_lines) return -1;
    }
    return n >= 1 ? n : -1;
}

// An empty string is not a number here; otherwise an empty first argument would pass for a CUPS
// job number in main.
bool all_digits(const char* s) {
    if (*s == 0) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// The paper named by a CUPS option list ("media=Letter PageSize=A4 ..."), -1 for none.
int cups_paper(const std::string& options) {
    // The list is cut at single spaces. Two spaces in a row give an empty word, which matches
    // neither name. A later word that names a paper replaces an earlier one, so "media=Letter
    // PageSize=A4" ends as A4.
    std::size_t at = 0;
    int paper = -1;
    while (at < options.size()) {
        std::size_t end = options.find(' ', at);
        if (end == std::string::npos) end = options.size();
        std::string word = options.substr(at, end - at);
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // rfind with position 0 can match only at the start of the word, so this is a prefix test.
        if (word.rfind("media=", 0) == 0 || word.rfind("pagesize=", 0) == 0) {
            // The size is looked for anywhere in the word, because media names carry more than the
            // size: "media=iso_a4_210x297mm" gives A4. A word with another size leaves paper as it
            // was.
            if (word.find("letter") != std::string::npos) paper = platform::paper_letter;
            if (word.find("a4") != std::string::npos) paper = platform::paper_a4;
        }
        // After the last word this is one past the size, which ends the loop.
        at = end + 1;
    }
    return paper;
}

// The value of an option given as "--name=value", "--name value", "-xvalue"
// or "-x value"; nullptr when it is missing.
const char* option_value(int argc, char** argv, int& i, const char* arg, std::size_t name_len) {
    // name_len counts the dashes and must be the exact length of the option name in arg. For
    // "--paper=a4" it is 7, arg[7] is '=' and the value starts at 8. The test comes first, so
    // "-o=x" names the file "x".
    if (arg[name_len] == '=') return arg + name_len + 1;
    // Only an option with one dash may have its value attached: "-ofile" gives "file".
    if (arg[1] != '-' && arg[name_len] != 0) return arg + name_len;
    // Moves the caller's loop index on, so that the value is not read again as an argument. The
    // next argument is taken as it stands, even when it begins with a dash.
    if (i + 1 < argc) return argv[++i];
    return nullptr;
}

// The name must be followed by the end or by '=', so "--output-dir" is not taken for "--output",
// whichever is tested first.
bool is_option(const char* arg, const char* name) {
    std::size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 && (arg[n] == 0 || arg[n] == '=');
}

// Reads the command line into job; returns -1 to go on, else the exit status.
// --paper's value into paper, in either mode: 0, or the usage error's status
// when it names no paper.
int read_paper(int argc, char** argv, int& i, const char* arg, int& paper) {
    // 7 is the length of "--paper". A missing value is handled like an unknown name and shown as
    // '' in the message.
    const char* v = option_value(argc, argv, i, arg, 7);
    paper = v ? paper_named(v) : -1;
    if (paper >= 0) return 0;
    return usage_error("--paper takes a4 or letter, not '" + std::string(v ? v : "") + "'");
}

// --help and --version (and -h) in either mode: the text written, true.
bool tells_about_itself(const char* arg) {
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
        platform::write_host_file(nullptr, usage_text, std::strlen(usage_text));
        return true;
    }
    if (std::strcmp(arg, "--version") != 0) return false;
    const char version[] = "qeconv (Quorvel) 1.0\n";
    // The size of the array counts the closing NUL, which must not be written.
    platform::write_host_file(nullptr, version, sizeof version - 1);
    return true;
}

// Arguments are handled from left to right, and a repeated option replaces the earlier value. The
// first error or --help ends the reading at once, so "--bad --help" is a usage error while "--help
// --bad" shows the help.
int read_options(int argc, char** argv, Job& job) {
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" counts as the input file, not as an option; after "--" everything does.
        if (options_end || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            if (job.input) return usage_error("only one input file may be given");
            job.input = arg;
        } else if (std::strcmp(arg, "--") == 0) {
            options_end = true;
        } else if (tells_about_itself(arg)) {
            return exit_done;
        } else if (std::strcmp(arg, "--pdf") == 0) {
            job.kind = print::image_pdf;
        } else if (std::strcmp(arg, "--text") == 0) {
            job.kind = print::image_text;
        } else if (std::strncmp(arg, "-o", 2) == 0 || is_option(arg, "--output")) {
            // The lengths are those of "--output" and "-o". Anything that starts with "-o" comes
            // here, so "-out.pdf" names the file "ut.pdf".
            const char* v = option_value(argc, argv, i, arg, arg[1] == '-' ? 8 : 2);
            if (!v || !*v) return usage_error("option " + std::string(arg) + " needs a file name");
            job.output = v;
        } else if (is_option(arg, "--paper")) {
            if (int bad = read_paper(argc, argv, i, arg, job.paper)) return bad;
        } else if (is_option(arg, "--lines")) {
            const char* v = option_value(argc, argv, i, arg, 7);
            job.lines = v ? lines_named(v) : -1;
            if (job.lines < 0)
                return usage_error("--lines takes a number of lines from 1 to 1000, not '" +
                                   std::string(v ? v : "") + "'");
        } else if (is_option(arg, "--title")) {
            const char* v = option_value(argc, argv, i, arg, 7);
            // Only a missing value is refused; an empty one is a valid way to ask for no title.
            if (!v) return usage_error("option --title needs a text");
            job.title = v;
            job.title_given = true;
        } else {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
    }
    return -1;
}

// The result points into path and lives only as long as it does. "jobs/a.prn" gives "a.prn"; a
// path that ends in a slash gives an empty name.
const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The print image streams through page by page, so memory stays the same
// whatever its size (qeconv may run as a CUPS filter on any job).
int convert_image(Job& job) {
    const char* input_name = job.input ? job.input : "standard input";
    print::ConvertOptions opt;
    opt.kind = job.kind;
    // Without --pdf or --text the output name decides, and everything not recognised as text
    // becomes a PDF, as does standard output.
    if (opt.kind < 0)
        opt.kind = job.output && print::image_kind(job.output) == print::image_text
                       ? print::image_text
                       : print::image_pdf;
    opt.paper = job.paper >= 0 ? job.paper : platform::locale_paper();
    opt.form_lines = job.lines;
    opt.title =
        job.title.empty() && !job.title_given && job.input ? base_name(job.input) : job.title;
    // Text may go to a terminal, a PDF may not. A CUPS filter has to write to standard output in
    // any case and is let through.
    if (opt.kind == print::image_pdf && !job.output && !job.cups && platform::std_out_is_terminal())
        return fail(job, "will not write a PDF to a terminal; name a file with -o or redirect "
                         "standard output");
    int err = 0;
    switch (print::convert_file(job.input, job.output, opt, err)) {
    case print::convert_done: return exit_done;
    case print::convert_not_image:
        return fail(job, std::string(input_name) + " is already a PDF or PostScript file, " +
                             "not a print image");
    case print::convert_read_failed:
        return fail(job, std::string("cannot read ") + input_name + ": " +
                             platform::host_error_text(err));
    case print::convert_write_failed:
        return fail(job, std::string("cannot write ") +
                             (job.output ? job.output : "standard output") + ": " +
                             platform::host_error_text(err));
    default:
        return fail(job, "the PDF could not be made (is the font DejaVu Sans Mono installed?)");
    }
}

// Looks through the arguments before they are parsed, since the two modes have different option
// sets. It stops at "--", so a file called "--document" can still be named behind it.
bool document_mode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--document") == 0) return true;
    }
    return false;
}

// A positive number of workers, -1 when text is not one.
int jobs_named(const char* text) {
    // The length is checked before atoi, which has no defined result for a number beyond int.
    // Leading zeros count: "0012" gives 12, "00012" is refused.
    if (!all_digits(text) || std::strlen(text) > 4) return -1;
    const int n = std::atoi(text);
    return n >= 1 ? n : -1;
}

// Reads a --document command line into job; returns -1 to go on, else the exit status.
int read_document_options(int argc, char** argv, convert::ExportJob& job) {
    bool options_end = false;
    std::string to_name;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Inputs are collected in the order given, and there may be several. Unlike in
        // read_options, a lone "-" is not an input here and ends as an unknown option.
        if (options_end || arg[0] != '-') {
            job.inputs.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            options_end = true;
        } else if (std::strcmp(arg, "--document") == 0) {
        } else if (tells_about_itself(arg)) {
            return exit_done;
        } else if (std::strcmp(arg, "--force") == 0) {
            job.force = true;
        } else if (std::strncmp(arg, "-o", 2) == 0 || is_option(arg, "--output")) {
            const char* v = option_value(argc, argv, i, arg, arg[1] == '-' ? 8 : 2);
            if (!v || !*v) return usage_error("option " + std::string(arg) + " needs a file name");
            job.output = v;
        } else if (is_option(arg, "--to")) {
            const char* v = option_value(argc, argv, i, arg, 4);
            // fmt_none also stands for "no --to yet", so it must not get past this point as the
            // result of a given --to.
            job.to = v ? convert::format_named(v) : convert::fmt_none;
            if (job.to == convert::fmt_none)
                return usage_error("--to takes odt, docx, html, md, txt or pdf, not '" +
                                   std::string(v ? v : "") + "'");
        } else if (is_option(arg, "--output-dir")) {
            const char* v = option_value(argc, argv, i, arg, 12);
            if (!v || !*v) return usage_error("option --output-dir needs a folder name");
            job.output_dir = v;
        } else if (is_option(arg, "--params")) {
            const char* v = option_value(argc, argv, i, arg, 8);
            if (!v || !*v) return usage_error("option --params needs a file name");
            job.params_path = v;
        } else if (is_option(arg, "--pattern")) {
            const char* v = option_value(argc, argv, i, arg, 9);
            if (!v || !*v) return usage_error("option --pattern needs a pattern");
            job.pattern = v;
        } else if (is_option(arg, "--jobs")) {
            const char* v = option_value(argc, argv, i, arg, 6);
            job.workers = v ? jobs_named(v) : -1;
            if (job.workers < 0)
                return usage_error("--jobs takes a number from 1 to 9999, not '" +
                                   std::string(v ? v : "") + "'");
        } else if (is_option(arg, "--paper")) {
            if (int bad = read_paper(argc, argv, i, arg, job.paper)) return bad;
        } else {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
    }
    // The checks that involve several options wait until all are read, so their order on the
    // command line does not matter.
    if (job.inputs.empty()) return usage_error("--document needs a document or a folder");
    if (!job.output.empty()) {
        // -o names a single file, which cannot take the results of several documents or of a
        // folder.
        if (job.inputs.size() != 1 || platform::is_folder(job.inputs[0]))
            return usage_error("-o takes one document; use --output-dir");
        if (!job.output_dir.empty()) return usage_error("-o and --output-dir exclude each other");
        // An explicit --to wins over the extension: "-o a.txt --to=md" writes md.
        if (job.to == convert::fmt_none) job.to = convert::format_of_path(job.output);
        if (job.to == convert::fmt_none)
            return usage_error("cannot tell the format from '" + job.output +
                               "'; name it with --to");
    }
    // Reached without a format only when there is no -o either, and so no extension to judge by.
    if (job.to == convert::fmt_none) return usage_error("name the output format with --to");
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    // The CUPS form, five or six arguments with a job number first, goes before --document. A
    // print job whose title happens to be "--document" is therefore still treated as a print job.
    if (document_mode(argc, argv) && !((argc == 6 || argc == 7) && all_digits(argv[1]))) {
        convert::ExportJob job;
        const int status = read_document_options(argc, argv, job);
        if (status >= 0) return status;
        return convert::run_export(job);
    }
    Job job;
    if ((argc == 6 || argc == 7) && all_digits(argv[1])) {
        job.cups = true;
        // argv[3] is the title, argv[5] the option list and argv[6] the optional file. The output
        // and the kind keep their defaults, which makes convert_image write a PDF to standard
        // output.
        job.title = argv[3];
        job.paper = cups_paper(argv[5]);
        if (argc == 7) job.input = argv[6];
        return convert_image(job);
    }
    int status = read_options(argc, argv, job);
    // 0 ends the program too: it means that the help or version text has been written.
    if (status >= 0) return status;
    return convert_image(job);
}
