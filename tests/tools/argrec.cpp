// Stands in for a program that the word processor starts: appends its command
// tail (every argument after one space) and a line end to ARGS.TXT in the
// working directory. With ARGREC_PUT set it then copies the file that names
// over the file its first argument names, as a spelling checker rewrites a
// document; with ARGREC_REMOVE set it deletes that file instead.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        tail += ' ';
        tail += argv[i];
    }
    tail += '\n';
    if (FILE* f = std::fopen("ARGS.TXT", "ab")) {
        std::fwrite(tail.data(), 1, tail.size(), f);
        std::fclose(f);
    }
    if (argc < 2) return 0;
    if (std::getenv("ARGREC_REMOVE")) std::remove(argv[1]);
    if (const char* put = std::getenv("ARGREC_PUT")) {
        FILE* in = std::fopen(put, "rb");
        FILE* out = std::fopen(argv[1], "wb");
        if (!in || !out) return 1;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
            std::fwrite(buf, 1, n, out);
        std::fclose(in);
        std::fclose(out);
    }
    return 0;
}
