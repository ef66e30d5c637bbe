// Prints a generated memo.ini of N events (Windows-1251, CR LF) to stdout,
// in the two event sections, or with --four-sections in all four.
// Usage: make_memo [--four-sections] N > memo.ini

#include "bench/event_generator.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

int main(int argc, char **argv) {
    const bool four = argc == 3 && std::strcmp(argv[1], "--four-sections") == 0;
    if (four) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    const std::optional<std::size_t> count = pc::bench::CountArgument(argc, argv);
    if (!count) {
        std::fprintf(stderr, "usage: %s [--four-sections] N > memo.ini\n", argv[0]);
        return 2;
    }
    const std::string bytes = pc::bench::EncodeMemo(four ? pc::bench::GenerateFourSections(*count)
                                                         : pc::bench::GenerateEvents(*count).lines);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
