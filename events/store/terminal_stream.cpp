/*
 * Passes an ostream's output to a C FILE through a buffer that holds nothing itself, leaving the
 * buffering to stdio. Failed writes and flushes share one sticky errno, which Finish returns after
 * flushing.
 */
#include "events/store/terminal_stream.h"

#include <cerrno>

namespace pc {

// The base is built before buffer_, so it starts with a null buffer; rdbuf then attaches the real
// one and clears the badbit.
TerminalStream::TerminalStream(std::FILE *file) : std::ostream(nullptr), buffer_(file) { rdbuf(&buffer_); }

TerminalStream::~TerminalStream() { flush(); }

int TerminalStream::Finish() {
    flush();
    return buffer_.Error();
}

void TerminalStream::Buffer::Failed(int error) {
    // EIO stands in when errno stayed 0, so that a failure never reads as success.
    if (!error_) error_ = error ? error : EIO;
}

TerminalStream::Buffer::int_type TerminalStream::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (std::fputc(traits_type::to_char_type(c), file_) != EOF) return c;
    Failed(errno);
    return traits_type::eof();
}

std::streamsize TerminalStream::Buffer::xsputn(const char *s, std::streamsize n) {
    errno = 0;
    const std::size_t written = std::fwrite(s, 1, static_cast<std::size_t>(n), file_);
    if (written != static_cast<std::size_t>(n)) Failed(errno);
    return static_cast<std::streamsize>(written);
}

int TerminalStream::Buffer::sync() {
    errno = 0;
    if (std::fflush(file_) == 0) return 0;
    Failed(errno);
    return -1;
}

} // namespace pc
