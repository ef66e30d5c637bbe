// Prints a generated memo.ini of N events (Windows-1251, CR LF) to stdout.
// Usage: make_memo N > memo.ini

#include "bench/event_generator.h"

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char **argv) {
    const std::optional<std::size_t> count = pc::bench::CountArgument(argc, argv);
    if (!count) {
        std::fprintf(stderr, "usage: %s N > memo.ini\n", argv[0]);
        return 2;
    }
    const std::string bytes = pc::bench::EncodeMemo(pc::bench::GenerateEvents(*count).lines);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
