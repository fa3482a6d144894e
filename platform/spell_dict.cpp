/*
 * Finds the .aff and .dic files of a spelling dictionary. A choice with a slash is taken as a
 * path; any other choice, or without one the language of the environment, is looked up in the
 * DICPATH directories and then in system_dir. The fallback language is tried only when no choice
 * was given.
 */
#include "platform/spell_dict.h"

#include <cstdlib>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr const char system_dir[] = "/usr/share/hunspell";
constexpr const char fallback[] = "en_US";

bool is_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool pair_at(const std::string& base, std::string& aff, std::string& dic) {
    // Both files must exist; otherwise aff and dic are left untouched.
    if (!is_file(base + ".aff") || !is_file(base + ".dic")) return false;
    aff = base + ".aff";
    dic = base + ".dic";
    return true;
}

bool by_language(const std::string& lang, std::string& aff, std::string& dic) {
    if (lang.empty() || lang.find('/') != std::string::npos) return false;
    const char* dicpath = std::getenv("DICPATH");
    std::string dirs = dicpath ? dicpath : "";
    // With DICPATH "/a::/b" this tries /a, skips the empty part and tries /b; running to at ==
    // size ends the loop cleanly for an empty list too.
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(at, colon - at);
        if (!dir.empty() && pair_at(dir + "/" + lang, aff, dic)) return true;
        at = colon + 1;
    }
    return pair_at(std::string(system_dir) + "/" + lang, aff, dic);
}

// "de_DE.UTF-8@euro" is de_DE; C and POSIX name no language.
std::string locale_language() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset, but the first one with a value decides, even if it is
        // C.
        if (!v || !*v) continue;
        std::string s = v;
        s = s.substr(0, s.find_first_of(".@"));
        if (s == "C" || s == "POSIX") return "";
        return s;
    }
    return "";
}

} // namespace

int find_dictionary(const std::string& choice, std::string& aff, std::string& dic,
                    std::string& lang) {
    if (choice.find('/') != std::string::npos) {
        std::string base = choice;
        // "./my/de_DE.dic" becomes the base "./my/de_DE" and the language "de_DE".
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dic") == 0)
            base.resize(base.size() - 4);
        lang = base.substr(base.rfind('/') + 1);
        return pair_at(base, aff, dic) ? 1 : 0;
    }
    if (!choice.empty()) {
        lang = choice;
        return by_language(choice, aff, dic) ? 1 : 0;
    }
    lang = locale_language();
    if (by_language(lang, aff, dic)) return 1;
    // lang is set before the search, so on failure it still names the language last looked for.
    lang = fallback;
    return by_language(lang, aff, dic) ? 1 : 0;
}

} // namespace platform
