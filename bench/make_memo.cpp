// Prints a generated memo.ini of N events (Windows-1251, CR LF) to stdout.
// Usage: make_memo N > memo.ini

#include "bench/event_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    char *end = nullptr;
    const long count = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
    if (count < 0 || !end || *end != '\0') {
        std::fprintf(stderr, "usage: %s N > memo.ini\n", argv[0]);
        return 2;
    }
    const std::string bytes = pc::bench::EncodeMemo(pc::bench::GenerateEvents(static_cast<std::size_t>(count)).lines);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
