// The statement language: which statement a format line names (letters in
// either case, the first name in the table's order that matches as a prefix)
// and the numeric argument rules, as tables of statement texts.
#include <gtest/gtest.h>

#include <string>

#include "print/engine.h"

namespace {

// A statement as the engine reads it: the text after the 0Bh and its end.
std::string stmt(const std::string& text, char end = '\r') {
    return text + end;
}

const uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.c_str());
}

TEST(Statement, NamesMatchInTheirOrderWhateverTheCase) {
    struct Case {
        const char* text;
        print::Stmt kind;
    } cases[] = {
        {"SL:5", print::st_sl},
        {"sc", print::st_sc},
        {"Vm:2", print::st_vm},
        {"sn:3", print::st_sn},
        {"SNX", print::st_sn},
        {"EN", print::st_en},
        {"ec", print::st_ec},
        {"SJ", print::st_sj},
        {"ej", print::st_ej},
        {"FS:66", print::st_fs},
        {"FS66", print::st_invalid},
        {"ps:54", print::st_ps},
        {"GS:5", print::st_gs},
        {"PA", print::st_pa},
        {"ap", print::st_ap},
        {"\"note", print::st_comment},
        {"LS:2", print::st_ls},
        {"LS2", print::st_invalid},
        {"F1:Draft", print::st_f1},
        {"h1 Head", print::st_h1},
        {"L---R", print::st_ruler},
        {"l---r", print::st_ruler},
        {"T----", print::st_ruler},
        {"-L--R", print::st_ruler},
        {"PC:27", print::st_pc},
        {"PC,27", print::st_invalid},
        {"CD:NEXT.DOC", print::st_cd},
        {"cd:x", print::st_cd},
        {"CD", print::st_c},
        {"CHello", print::st_c},
        {"C", print::st_c},
        {"XY", print::st_invalid},
        {"", print::st_invalid},
        {"S", print::st_invalid},
    };
    for (const Case& c : cases) {
        const std::string s = stmt(c.text);
        EXPECT_EQ(print::match_statement(bytes(s)), c.kind) << '"' << c.text << '"';
    }
}

TEST(Statement, NumericArgument) {
    struct Case {
        const char* text;
        char end;
        int32_t value;
    } cases[] = {
        {"SL:5", '\r', 5},   {"sl,5", '\r', 5},         {"SL5", '\r', 1},
        {"SL", '\r', 1},     {"SL:", '\r', 0},          {"SL:x", '\r', 1},
        {"SL:5 ", '\r', 1},  {"SL:12345", '\r', 12345}, {"SL:123456", '\r', 12345},
        {"SL:5", '\x1a', 0}, {"FS:66", '\r', 66},       {"LS:0", '\r', 0},
        {"S", '\r', 1},
    };
    for (const Case& c : cases) {
        const std::string s = stmt(c.text, c.end);
        EXPECT_EQ(print::numeric_arg(bytes(s)), c.value)
            << '"' << c.text << "\" ended by " << (c.end == '\r' ? "CR" : "1Ah");
    }
}

} // namespace
