// Where the hunspell dictionaries are: a dictionary is a pair of files
// NAME.aff and NAME.dic, looked up in the directories of DICPATH (separated
// by ':') and then in /usr/share/hunspell.
#pragma once

#include <string>

namespace platform {

// The dictionary for choice: a path (holding a '/', with or without .dic) or
// a language name such as de_DE. An empty choice takes the language of
// LC_ALL, LC_MESSAGES or LANG (the first that is set), and en_US when that
// has no dictionary. aff and dic receive host paths and lang the name shown;
// 1 found, 0 not (lang then names what was looked for).
int find_dictionary(const std::string& choice, std::string& aff, std::string& dic,
                    std::string& lang);

} // namespace platform
