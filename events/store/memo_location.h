#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pc {

// The folder the menu entry's launcher starts the window in, and so keeps
// memo.ini in: $XDG_DATA_HOME/perpetual-calendar (an XDG_DATA_HOME that is
// not absolute counts as unset, and then ~/.local/share stands for it).
// Nothing without either.
std::optional<std::filesystem::path> MenuDataFolder(std::string_view xdgDataHome, std::string_view home);

// The event file a command reads when it is given none: memo.ini in the
// current folder when there is one, else the menu entry's, from this
// process's environment. Nothing when neither is to be had (no HOME).
std::optional<std::filesystem::path> DefaultMemoPath();

} // namespace pc
