#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pc {

// The event file a terminal command reads when it is given none: memo.ini in
// the current folder when there is one, else the one the menu entry's
// launcher starts the window on, $XDG_DATA_HOME/perpetual-calendar/memo.ini
// (an XDG_DATA_HOME that is not absolute counts as unset, and then
// ~/.local/share stands for it). Nothing when neither is to be had (no HOME).
std::optional<std::filesystem::path> DefaultMemoPath();

} // namespace pc
