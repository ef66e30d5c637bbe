#pragma once

#include "events/store/rewrite.h"
#include "support/line_lists.h"

#include <QStringList>

// Runs a writer's change over lines in memory, as the rewrite runs it over the file.
inline QStringList ApplyChange(const QStringList &lines, const pc::LineChange &change) {
    return pc::test::QtLines(pc::ApplyLineChange(pc::test::Views(lines), change));
}
