// Writes the manual page from its template and the table of options, at
// the build: man_page_writer TEMPLATE OUTPUT VERSION

#include "options/option_texts.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("perpetual-calendar: страница руководства: man_page_writer ШАБЛОН ФАЙЛ ВЕРСИЯ\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string pageTemplate((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open sets the fail bit and not the end bit, so it is refused here. An
    // empty template passes, and ManualPage refuses it for its absent marker lines.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "perpetual-calendar: страница руководства: не прочитан %s\n", argv[1]);
        return 2;
    }
    std::string problem;
    const std::optional<std::string> page = pc::ManualPage(pageTemplate, argv[3], problem);
    if (!page) {
        std::fprintf(stderr, "perpetual-calendar: страница руководства: %s: %s\n", argv[1], problem.c_str());
        return 2;
    }
    // Opened after the page is complete, since opening truncates: a refused template leaves the
    // earlier output as it was.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << *page;
    // Closing flushes the buffer, so a failed last write shows in the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "perpetual-calendar: страница руководства: не записан %s\n", argv[2]);
        return 2;
    }
    return 0;
}
