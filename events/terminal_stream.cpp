/*
 * Sends stream output straight to a C FILE, keeping no characters of its own.
 */
#include "events/terminal_stream.h"

namespace pc {

// The base is built before buffer_, so it starts with none; rdbuf then attaches the buffer and
// clears the error state.
TerminalStream::TerminalStream(std::FILE *file) : std::ostream(nullptr), buffer_(file) { rdbuf(&buffer_); }

TerminalStream::~TerminalStream() { flush(); }

TerminalStream::Buffer::int_type TerminalStream::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
}

std::streamsize TerminalStream::Buffer::xsputn(const char *s, std::streamsize n) {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
}

int TerminalStream::Buffer::sync() { return std::fflush(file_) == 0 ? 0 : -1; }

} // namespace pc
