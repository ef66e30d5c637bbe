#pragma once

#include "options/option_table.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

// One option of a command line with its argument, or a word that is no
// option of the table.
struct ReadWord {
    enum class Trouble : unsigned char {
        None,
        ValueMissing,  // its argument is required and the words have ended
        ValueNotTaken, // a flag given as --name=value
    };
    const Option *option = nullptr; // nullptr: an unknown option or a stray word
    std::string_view word;          // as given: the option's first word, or the stray word
    std::string_view name;          // the option's name as given ("--file" of "--file=x", "-h"), or the word
    std::optional<std::string_view> value;
    Trouble trouble = Trouble::None;
};

// Reads a command line word by word against the table: each program's own
// reading decides what to do with what it is given, and refuses what is not
// its own. A word that is an option's argument is never read as an option,
// and an optional argument is never a word beginning with "-".
class OptionReader {
public:
    // The arguments after the program's name.
    explicit OptionReader(std::span<const std::string_view> args, std::span<const Option> table = Options());

    bool Done() const { return next_ == args_.size(); }
    // The next option with its argument, or the next word.
    ReadWord Read();

private:
    const Option *Find(std::string_view name) const;

    std::span<const std::string_view> args_;
    std::span<const Option> table_;
    std::size_t next_ = 0;
};

// Whether a command or --help or --version that `by` answers is among the
// arguments, not as another option's argument: then the command line is
// `by`'s to answer, or to refuse.
bool NamesCommandOf(std::span<const std::string_view> args, Answerers by);

// Whether every argument is a flag of the window's own start (--minimized):
// such a start has nothing to read, run or tell before its window.
bool IsPlainWindowStart(int argc, const char *const *argv);

} // namespace pc
