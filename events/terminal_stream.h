#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace pc {

// An output stream on stdout or stderr, for the window program's commands.
// <iostream> is kept out of that program: its static set-up builds the C++
// locale at every start, which costs a window start memory and time while
// only a command writes to the terminal.
class TerminalStream : public std::ostream {
public:
    explicit TerminalStream(std::FILE *file);
    ~TerminalStream() override;

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::FILE *file) : file_(file) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *s, std::streamsize n) override;
        int sync() override;

    private:
        std::FILE *file_;
    };

    Buffer buffer_;
};

} // namespace pc
