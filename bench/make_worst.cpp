// Writes one of the worst files the read bounds let in, as memo.ini stores it:
//   make_worst reminded|huge-name|one-name path

#include "bench/event_generator.h"

#include <cstdio>

int main(int argc, char **argv) {
    const auto kind = argc == 3 ? pc::bench::WorstFileNamed(argv[1]) : std::nullopt;
    if (!kind) {
        std::fprintf(stderr, "usage: make_worst reminded|huge-name|one-name path\n");
        return 2;
    }
    pc::bench::WriteMemo(argv[2], pc::bench::WorstFileLines(*kind));
    return 0;
}
