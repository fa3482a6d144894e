// The checker's dictionaries: hunspell's dictionary for the language, and the
// user's special dictionary, a text file of one word a line whose words are
// accepted too. The special dictionary is created when its first word is
// added; a word added is accepted at once and in every later run.
#pragma once

#include <string>
#include <vector>

namespace spell {

// Opens hunspell's dictionary (host paths of existing files). 1 done.
int open_dictionary(const std::string& aff, const std::string& dic);
void close_dictionary();

// Reads the special dictionary (a DOS name); a missing file holds no words.
// Returns the number of words taken.
int load_special(const char* name);

// Appends word as a line of the special dictionary, creating it when missing,
// and accepts it from now on. 1 done, 0 when the file cannot be written (the
// word is still accepted in this run).
int add_special(const char* name, const std::string& word);

// Whether hunspell or the special dictionary knows the word.
bool known_word(const std::string& word);

// Hunspell's suggestions for word that a document can hold (printable ASCII),
// at most max of them, in hunspell's order.
std::vector<std::string> suggestions(const std::string& word, std::size_t max);

} // namespace spell
