#pragma once

#include "calendar/year_grid.h"
#include "events/line_change.h"

namespace pc {

// The change that stores the week option: the option line of [week] (the
// first line after "[week]" that begins with "F") becomes "First" or "Full".
// Without an option line before "End [week]" one is put right after "[week]";
// without a "[week]" line a whole block is added before [once] or [moving],
// or else at the end of the file.
LineChange WeekOptionChange(WeekOption option);

} // namespace pc
