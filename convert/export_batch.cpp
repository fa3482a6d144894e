// The export runner. Text formats convert on threads (the reader and the
// writers keep no shared state). PDF goes through the print engine and the
// page converter, which are program-wide state, so each PDF worker is a
// process of its own, forked before any thread exists, reporting each
// document's outcome to the parent on a pipe.
#include "convert/export_batch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "convert/export_pdf.h"
#include "platform/data_dir.h"
#include "platform/export_host.h"
#include "platform/host_io.h"
#include "platform/paper.h"

namespace convert {

namespace {

namespace fs = std::filesystem;

// 16 MiB, or 16,777,216 bytes; convert_item passes it to the reader as the limit on one input.
constexpr std::size_t max_document_bytes = 16u << 20; // far beyond any real document
constexpr const char* params_name = "QE.PAR";

// The values travel as numbers between processes (encode, decode) and index counts[3] in
// run_export, so they must stay 0 to 2, and that array must grow with them.
enum Outcome : int { out_done, out_kept, out_failed };

// One planned conversion. The output "-" stands for standard output, and title is the input's base
// name with its extension, which the formats that carry a title write into the document.
struct Item {
    std::string input;
    std::string output;
    std::string title;
};

// It starts as a failure, so an early return in convert_item only has to fill message.
struct Result {
    Outcome outcome = out_failed;
    std::string message; // why it failed, or what the output leaves out
};

void say(const std::string& s) {
    platform::std_err("qeconv: " + s + "\n");
}

// Sets the values that hold when no parameter file is found, or past the end of a short one.
void default_params(core::Params& p) {
    p = core::Params{};
    p.left_margin = 10;
    p.para_begin = 126;
    p.right_margin = 75;
    // The whole table is filled first, then the first 12 entries are overwritten with 15, 20 and
    // so on up to 70 (15 + 5 * 11). The entries after them keep FFh.
    std::memset(p.tabs, 0xFF, sizeof p.tabs);
    for (int i = 0; i < 12; ++i)
        p.tabs[i] = uint8_t(15 + 5 * i);
    p.form_size = 66;
    p.page_size = 54;
    p.line_spacing = 1;
    for (core::UserAttr& u : p.user) {
        std::memset(u.set_codes, 0xFF, sizeof u.set_codes);
        std::memset(u.reset_codes, 0xFF, sizeof u.reset_codes);
    }
}

// The last part of a path, with slashes at its end ignored. For "a/b/" the last character that is
// no slash is at 2, so the search backwards finds the slash at 1, leaving "b/" and then "b". A
// path of slashes alone ends as "/".
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_not_of('/') == std::string::npos
                                  ? std::string::npos
                                  : path.rfind('/', path.find_last_not_of('/'));
    std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
    while (b.size() > 1 && b.back() == '/')
        b.pop_back();
    return b;
}

// MEMO.DOC becomes MEMO.odt; a name without an extension gets one.
std::string output_name(const std::string& name, Format to) {
    // Only the last dot counts, so A.B.DOC keeps A.B. A dot in first place is part of the name,
    // not the start of an extension, so .DOC gets the new extension added behind it.
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return stem + format_extension(to);
}

// Files the program makes beside documents, never documents themselves.
bool by_product(const std::string& name) {
    // Only walk_folder asks this, before it tries the job's pattern, so even "*" does not pick
    // these up. A file named as an input itself is not tested.
    static constexpr const char* patterns[] = {"*.BAK", "*.$$$", "*.PAR", "*.PRN"};
    for (const char* p : patterns)
        if (platform::name_matches(p, name)) return true;
    return false;
}

struct Plan {
    std::vector<Item> items;
    std::vector<std::string> errors; // inputs that could not be walked
};

// Without an output folder the result goes beside the input. With one, rel_dir repeats the input's
// place below the walked root: for the folder "out" and rel_dir "a", a/MEMO.DOC becomes
// out/a/MEMO.odt.
void add_item(Plan& plan, const std::string& input, const std::string& out_dir,
              const std::string& rel_dir, Format to) {
    const std::string name = base_name(input);
    std::string dir = out_dir;
    if (dir.empty()) {
        const std::size_t slash = input.rfind('/');
        dir = slash == std::string::npos ? "" : input.substr(0, slash);
    }
    if (!rel_dir.empty()) dir += (dir.empty() ? "" : "/") + rel_dir;
    const std::string out = (dir.empty() ? "" : dir + "/") + output_name(name, to);
    plan.items.push_back(Item{input, out, name});
}

// Walks root folder by folder (an explicit stack, symbolic links to folders
// not followed, so no loop), naming each folder that cannot be read and
// going on with the rest. The output folder is never walked into.
void walk_folder(Plan& plan, const ExportJob& job, const std::string& root) {
    std::vector<std::pair<std::string, std::string>> found; // path, folder below root
    std::vector<std::pair<fs::path, fs::path>> folders = {{fs::path(root), fs::path()}};
    while (!folders.empty()) {
        // The pair is copied, not referred to, because pop_back destroys the stack's entry while
        // dir and rel are still needed below.
        const auto [dir, rel] = folders.back();
        folders.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        // An error from opening the folder or from stepping to the next entry ends this loop and
        // is recorded after it. Files found before the error stay in the plan.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // Errors about a single entry go into their own variable. Put into ec, they would end
            // the walk of the whole folder.
            std::error_code sec;
            const fs::path& p = it->path();
            if (it->is_directory(sec)) {
                const bool output =
                    !job.output_dir.empty() && platform::same_file(p.string(), job.output_dir);
                // is_directory follows links and is_symlink looks at the link itself, so a linked
                // folder gets here and is then skipped. The output folder is left out so that
                // results of an earlier run do not become inputs.
                if (!it->is_symlink(sec) && !output) folders.emplace_back(p, rel / p.filename());
                continue;
            }
            const std::string name = p.filename().string();
            if (by_product(name) || !platform::name_matches(job.pattern, name)) continue;
            found.emplace_back(p.string(), rel.string());
        }
        if (ec) plan.errors.push_back(dir.string() + ": cannot read the folder: " + ec.message());
    }
    // A directory is listed in no particular order; sorting by path makes the order of the items
    // repeatable.
    std::sort(found.begin(), found.end());
    for (const auto& f : found)
        add_item(plan, f.first, job.output_dir, f.second, job.to);
}

// Two inputs that would give the same output (MEMO.DOC and MEMO.TXT) keep
// their whole names (MEMO.DOC.odt); an output that is an input is refused.
void settle_names(Plan& plan, Format to) {
    // The uses are counted over the whole plan before any name changes. Thus every item in a clash
    // is renamed, not just the later ones, and the result does not depend on the order of the
    // inputs.
    std::map<std::string, int> uses;
    for (const Item& it : plan.items)
        ++uses[it.output];
    for (Item& it : plan.items)
        if (uses[it.output] > 1) {
            const std::size_t slash = it.output.rfind('/');
            it.output = it.output.substr(0, slash == std::string::npos ? 0 : slash + 1) +
                        base_name(it.input) + format_extension(to);
        }
}

// Turns the inputs into items without opening a document. An input that is not a folder is taken
// as it stands, so a missing file shows up only as a failure in convert_item. The name in
// job.output is used for file inputs and has no effect on folders.
Plan make_plan(const ExportJob& job) {
    Plan plan;
    for (const std::string& in : job.inputs) {
        if (platform::is_folder(in)) {
            walk_folder(plan, job, in);
            continue;
        }
        if (!job.output.empty()) {
            plan.items.push_back(Item{in, job.output, base_name(in)});
            continue;
        }
        add_item(plan, in, job.output_dir, "", job.to);
    }
    settle_names(plan, job.to);
    return plan;
}

// Takes one document from file to file and reports through the result alone, so threads, worker
// processes and the plain loop in run_export can all call it. r stays out_failed until the output
// is written or kept.
Result convert_item(const Item& item, const ExportJob& job, const core::Params& params,
                    const PageSetup& page) {
    Result r;
    // Tested before anything is read or written, and whatever job.force says, since force is about
    // older outputs and not about the source.
    if (platform::same_file(item.input, item.output)) {
        r.message = "the output " + item.output + " would replace the document itself";
        return r;
    }
    std::string doc;
    if (!platform::read_regular_file(item.input, max_document_bytes, doc, r.message)) return r;
    const std::string refusal = not_a_document(doc);
    if (!refusal.empty()) {
        r.message = refusal;
        return r;
    }
    std::string out;
    std::string note;
    // The folder handed on for continuation documents: "docs/MEMO.DOC" gives "docs", "MEMO.DOC"
    // gives "." and "/MEMO.DOC" gives "/".
    const std::size_t slash = item.input.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : item.input.substr(0, slash);
    if (!export_bytes(doc, job.to, params, page, item.title, folder, out, r.message, note))
        return r;
    std::string why;
    if (item.output == "-") {
        const int err = platform::write_host_file(nullptr, out.data(), out.size());
        r.outcome = err ? out_failed : out_done;
        r.message =
            err ? std::string("cannot write standard output: ") + platform::host_error_text(err)
                : note;
        return r;
    }
    // The file is saved only after the whole conversion has succeeded, so a failed conversion
    // leaves an existing output alone. It also means that a document whose output is kept has
    // still been converted.
    const int saved = platform::save_new_file(item.output, out, job.force, why);
    r.outcome = saved == platform::save_done   ? out_done
                : saved == platform::save_kept ? out_kept
                                               : out_failed;
    // A kept output gets no message, because report would print any message as a note, and a note
    // about damaged bytes would describe an output that was not written.
    r.message = r.outcome == out_failed ? why : r.outcome == out_done ? note : "";
    return r;
}

// --- progress -------------------------------------------------------------

struct Progress {
    bool bar = false;
    std::size_t total = 0;
    std::size_t done = 0;
    uint64_t last_ms = 0;
    std::mutex lock;
};

// Does not lock by itself: report calls it while holding pg.lock, and run_export calls it before
// any worker runs.
void draw_bar(Progress& pg, const std::string& name, bool force) {
    const uint64_t now = platform::monotonic_ms();
    // Limits redrawing to once in 50 ms, so that many short documents do not flood the terminal.
    // The last document is drawn whatever the time, or the bar could stop short of full.
    if (!force && pg.done != pg.total && now - pg.last_ms < 50) return;
    pg.last_ms = now;
    constexpr std::size_t width = 30;
    // Whole marks only: 3 of 7 documents give 3 * 30 / 7 = 12. With no documents the bar is full,
    // which also avoids dividing by zero.
    const std::size_t filled = pg.total ? pg.done * width / pg.total : width;
    std::string line = "\r[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] " +
                       std::to_string(pg.done) + "/" + std::to_string(pg.total) + " ";
    std::string shown = name;
    // Keeps the line within one row, as a wrapped line could not be redrawn with a carriage
    // return. For 3/7 the fixed part takes 38 characters and leaves 40, so a longer name is cut to
    // "..." and its last 37.
    const std::size_t room = line.size() < 78 ? 78 - line.size() : 0;
    if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room > 3 ? room - 3 : 0));
    // The escape sequence erases to the end of the row, where a longer name drawn before would
    // otherwise show through.
    line += shown + "\x1b[K";
    platform::std_err(line);
}

void clear_bar(Progress& pg) {
    if (pg.bar) platform::std_err("\r\x1b[K");
}

// One document finished: its failure or note named, the bar redrawn.
void report(Progress& pg, const Item& item, const Result& r, std::vector<Result>& results,
            std::size_t index) {
    // One lock covers the result, the count and the terminal output, so messages of different
    // threads do not mix with each other or with the bar.
    std::lock_guard<std::mutex> hold(pg.lock);
    results[index] = r;
    ++pg.done;
    if (r.outcome == out_failed || !r.message.empty()) {
        clear_bar(pg);
        say(item.input + (r.outcome == out_failed ? ": skipped: " : ": note: ") + r.message);
        // Forced, because the bar was just erased and the 50 ms limit could leave it missing.
        if (pg.bar) draw_bar(pg, item.input, true);
    }
    // Only a single document gets this line; in a larger job the summary counts the kept outputs.
    if (r.outcome == out_kept && pg.total == 1)
        say(item.output + " exists and is kept (--force replaces it)");
    if (pg.bar) draw_bar(pg, item.input, false);
}

int worker_count(const ExportJob& job, std::size_t items) {
    // No more workers than documents, and at least one: 8 workers for 3 items become 3, and for no
    // items 1.
    int n = job.workers > 0 ? job.workers : platform::cpu_count();
    if (std::size_t(n) > items) n = int(items ? items : 1);
    return n;
}

void run_threads(const std::vector<Item>& items, const ExportJob& job, const core::Params& params,
                 const PageSetup& page, Progress& pg, std::vector<Result>& results) {
    // Each fetch of next hands an index to exactly one thread, so a thread with short documents
    // simply takes more of them. The lambda refers to locals of this function, so run_on_threads
    // must not return before its threads have ended.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < items.size(); i = next++)
            report(pg, items[i], convert_item(items[i], job, params, page), results, i);
    };
    platform::run_on_threads(worker_count(job, items.size()), work);
}

// A worker process's report of one document: "index outcome message", the
// message with its line ends made blanks.
std::string encode(std::size_t index, const Result& r) {
    std::string m = r.message;
    // The pipe carries one report per line, so a line end inside a message would split it into
    // two.
    for (char& c : m)
        if (c == '\n' || c == '\r') c = ' ';
    // The blank after the outcome is written even when the message is empty, because decode
    // rejects a line with fewer than two.
    return std::to_string(index) + " " + std::to_string(int(r.outcome)) + " " + m;
}

// The reverse of encode: "5 0 " gives index 5, out_done and an empty message. An outcome number
// that is not known counts as a failure. The caller has to check the index against the number of
// items.
bool decode(const std::string& line, std::size_t& index, Result& r) {
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos) return false;
    index = std::strtoul(line.c_str(), nullptr, 10);
    const int o = std::atoi(line.c_str() + a + 1);
    r.outcome = o == out_done ? out_done : o == out_kept ? out_kept : out_failed;
    r.message = line.substr(b + 1);
    return true;
}

void run_processes(const std::vector<Item>& items, const ExportJob& job, const core::Params& params,
                   const PageSetup& page, Progress& pg, std::vector<Result>& results) {
    const int n = worker_count(job, items.size());
    // Kept by the parent, it tells which documents have been reported, so that each is counted
    // once and the silent ones can be found at the end.
    std::vector<bool> seen(items.size(), false);
    const auto child = [&](int k, const platform::LineSender& send) {
        // Worker k takes every n-th document: with 3 workers and 8 items, worker 0 converts 0, 3
        // and 6. Processes share no counter, so the split is fixed beforehand. A send that fails
        // ends the worker.
        for (std::size_t i = std::size_t(k); i < items.size(); i += std::size_t(n))
            if (!send(encode(i, convert_item(items[i], job, params, page)))) return;
    };
    // Runs in the parent, where results and the progress live; a child would change only its own
    // copies of them.
    const auto on_line = [&](const std::string& line) {
        std::size_t index = 0;
        Result r;
        if (decode(line, index, r) && index < items.size() && !seen[index]) {
            seen[index] = true;
            report(pg, items[index], r, results, index);
        }
    };
    platform::run_in_processes(n, child, on_line);
    // A worker that died (or was never started) leaves its documents unreported.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!seen[i]) {
            Result r;
            r.message = "the worker converting it stopped";
            // Going through report makes these count as failures and brings the bar to its total.
            report(pg, items[i], r, results, i);
        }
}

} // namespace

int load_export_params(const std::string& path, core::Params& params, std::string& why) {
    // The defaults come first because the file's bytes are laid over them at the end: a file of
    // 100 bytes replaces the first 100 and leaves the rest at its default.
    default_params(params);
    std::string bytes;
    std::string ignored;
    // A file the user named must be readable or the job fails. The places tried without a name may
    // be missing, so their errors go to ignored and the search moves on.
    if (!path.empty()) {
        if (!platform::read_regular_file(path, 1u << 20, bytes, why)) {
            why = "cannot read the parameter file " + path + ": " + why;
            return 0;
        }
    } else if (!platform::read_regular_file(params_name, 1u << 20, bytes, ignored)) {
        const std::string installed = std::string(platform::data_dir()) + "/" + params_name;
        // An empty data folder means that there is no installed copy to try; the defaults then
        // stand, and that is a success.
        if (!*platform::data_dir() ||
            !platform::read_regular_file(installed, 1u << 20, bytes, ignored))
            return 1;
    }
    // A short file fills only its first bytes, as the program reads it.
    std::memcpy(&params, bytes.data(), bytes.size() < sizeof params ? bytes.size() : sizeof params);
    return 1;
}

int export_bytes(const std::string& doc, Format to, const core::Params& params,
                 const PageSetup& page, const std::string& title, const std::string& folder,
                 std::string& out, std::string& why, std::string& note) {
    // PDF is made from the document's bytes by the print engine and skips the Document model, so
    // the damaged-byte note below is made for the other formats only.
    if (to == fmt_pdf) return to_pdf(doc, folder, params, page, title, out, why, note);
    Document model;
    read_document(doc, params, model);
    if (model.damaged_bytes > 0)
        note = std::to_string(model.damaged_bytes) + " damaged byte" +
               (model.damaged_bytes == 1 ? "" : "s") + " left out";
    switch (to) {
    case fmt_text: to_text(model, out); return 1;
    case fmt_html: to_html(model, title, out); return 1;
    case fmt_markdown: to_markdown(model, out); return 1;
    case fmt_odt: return to_odt(model, title, page, out, why);
    case fmt_docx: return to_docx(model, title, page, out, why);
    // PDF returned above; both cases are listed so that the switch names every format, and they
    // fall to the error below.
    case fmt_pdf:
    case fmt_none: break;
    }
    why = "no output format";
    return 0;
}

int run_export(const ExportJob& job) {
    core::Params params;
    std::string why;
    if (!load_export_params(job.params_path, params, why)) {
        say(why);
        return export_failed;
    }
    PageSetup page;
    page.paper = job.paper >= 0 ? job.paper : platform::locale_paper();
    Plan plan = make_plan(job);
    for (const std::string& e : plan.errors)
        say(e);
    Progress pg;
    pg.total = plan.items.size();
    pg.bar = job.progress > 0 || (job.progress < 0 && platform::std_err_is_terminal());
    // Sized before any work starts, since the workers store by index and the vector must not move
    // under them.
    std::vector<Result> results(plan.items.size());
    if (pg.bar && !plan.items.empty()) draw_bar(pg, "", true);
    // Workers for PDF pay off only with several documents and several workers. Otherwise the
    // documents are converted one after another in this process, because the print engine's state
    // is program-wide.
    if (job.to == fmt_pdf && plan.items.size() > 1 && worker_count(job, plan.items.size()) > 1)
        run_processes(plan.items, job, params, page, pg, results);
    else if (job.to == fmt_pdf)
        for (std::size_t i = 0; i < plan.items.size(); ++i)
            report(pg, plan.items[i], convert_item(plan.items[i], job, params, page), results, i);
    else
        run_threads(plan.items, job, params, page, pg, results);
    clear_bar(pg);
    // One counter for each Outcome. A result that was not filled in counts as failed, which is its
    // default.
    std::size_t counts[3] = {};
    for (const Result& r : results)
        ++counts[r.outcome];
    // A folder that could not be read fails the run even when every document found was converted.
    const std::size_t failed = counts[out_failed] + plan.errors.size();
    std::string summary =
        std::to_string(plan.items.size()) + " document" + (plan.items.size() == 1 ? "" : "s") +
        ": " + std::to_string(counts[out_done]) + " converted to " + format_name(job.to) + ", " +
        std::to_string(counts[out_kept]) + " kept" +
        (counts[out_kept] ? " (outputs already there; --force replaces them)" : "") + ", " +
        std::to_string(counts[out_failed]) + " failed";
    if (!plan.errors.empty())
        summary += ", " + std::to_string(plan.errors.size()) + " folder" +
                   (plan.errors.size() == 1 ? "" : "s") + " unreadable";
    // One document that went well ends without a summary. A plan with no documents still prints
    // one, so an empty match is noticed.
    if (plan.items.size() != 1 || failed) say(summary);
    return failed ? export_failed : export_ok;
}

} // namespace convert
