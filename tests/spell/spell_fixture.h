// A temporary directory with a small hunspell dictionary of its own, so the
// checker's words and suggestions do not depend on the installed dictionary.
#pragma once

#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test {

// Words of the test dictionary, one a line after the count.
constexpr const char test_words[] = "the\nquick\nbrown\nfox\njumps\nover\nlazy\ndog\nnew\nyork\n"
                                    "is\na\ncity\nhall\nand\ntext\n";

class SpellDir {
  public:
    SpellDir() {
        std::string tmpl = "/tmp/qe-spell-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        dir = tmpl;
        std::filesystem::create_directory(dir / "dict");
        write_file(dir / "dict" / "xx_TEST.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzqjx\n");
        write_file(dir / "dict" / "xx_TEST.dic", "16\n" + std::string(test_words));
    }
    ~SpellDir() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    SpellDir(const SpellDir&) = delete;
    SpellDir& operator=(const SpellDir&) = delete;

    // The dictionary's path as the checker's -d takes it.
    std::string dict() const { return (dir / "dict" / "xx_TEST").string(); }

    std::filesystem::path dir;
};

} // namespace test
