/*
 * Turns a command line into options with their values by walking the words once with a single
 * index and matching them against the table. Read moves that index past an option and the argument
 * it takes, so an argument is never looked at as an option. NamesCommandOf relies on this walk,
 * while IsPlainWindowStart compares whole words with the table and needs no reader.
 */
#include "options/option_reader.h"

#include <algorithm>

namespace pc {

OptionReader::OptionReader(std::span<const std::string_view> args, std::span<const Option> table)
    : args_(args), table_(table) {}

const Option *OptionReader::Find(std::string_view name) const {
    const auto found = std::find_if(table_.begin(), table_.end(), [name](const Option &option) {
        return option.name == name || (!option.alias.empty() && option.alias == name);
    });
    return found == table_.end() ? nullptr : &*found;
}

ReadWord OptionReader::Read() {
    ReadWord read;
    // Done must be false here: the index is not checked before this access.
    read.word = read.name = args_[next_++];
    // A bare Joined name is passed over and, having no "=", comes back as an unknown word.
    if (const Option *option = Find(read.word); option && option->argument != Argument::Joined) {
        read.option = option;
        if (option->argument == Argument::Either || option->argument == Argument::Separate) {
            if (Done())
                read.trouble = ReadWord::Trouble::ValueMissing;
            else
                read.value = args_[next_++];
        } else if (option->argument == Argument::Optional && !Done() && !args_[next_].starts_with("-")) {
            // A word beginning with "-" is the next option, never this one's value.
            read.value = args_[next_++];
        }
        return read;
    }
    // NAME=VALUE, where the option takes its argument so; a flag of ours so
    // written is ours all the same, and refused.
    const std::size_t equals = read.word.find('=');
    if (equals == std::string_view::npos || equals == 0) return read;
    const std::string_view name = read.word.substr(0, equals);
    const Option *option = Find(name);
    // "--file=x" splits into "--file" and "x", and "--file=" gives an empty value, not a missing
    // one. "-platform=xcb" stays unknown.
    if (!option || option->argument == Argument::Separate) return read;
    if (option->argument == Argument::None && !name.starts_with("--")) return read;
    read.option = option;
    read.name = name;
    if (option->argument == Argument::None)
        read.trouble = ReadWord::Trouble::ValueNotTaken;
    else
        read.value = read.word.substr(equals + 1);
    return read;
}

bool NamesCommandOf(std::span<const std::string_view> args, Answerers by) {
    for (OptionReader reader(args); !reader.Done();) {
        const ReadWord read = reader.Read();
        // In "--file --help" the second word is the path, so nothing is found.
        if (read.option && read.option->role != Role::Setting && (read.option->answeredBy & by)) return true;
    }
    return false;
}

bool IsPlainWindowStart(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto options = Options();
        if (std::none_of(options.begin(), options.end(), [arg](const Option &option) {
                // The comparison is exact: --file has other answerers too, and --autostart is a
                // command.
                return option.name == arg && option.answeredBy == kWindowStart && option.role == Role::Setting &&
                       option.argument == Argument::None;
            }))
            return false;
    }
    return true;
}

} // namespace pc
