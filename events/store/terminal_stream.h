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

    // Flushes what is held; the errno of the first write that failed, or 0.
    int Finish();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::FILE *file) : file_(file) {}
        int Error() const { return error_; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *s, std::streamsize n) override;
        int sync() override;

    private:
        // Keeps the first failure's errno.
        void Failed(int error);

        std::FILE *file_;
        int error_ = 0;
    };

    Buffer buffer_;
};

} // namespace pc
