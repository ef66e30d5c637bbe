#pragma once

#include "events/rewrite.h"

#include <QStringList>

// Runs a writer's change over lines in memory, as the rewrite runs it over the file.
inline QStringList ApplyChange(const QStringList &lines, const pc::LineChange &change) {
    std::vector<std::string> out;
    for (const QString &line : lines) change.each(line.toStdString(), out);
    if (change.atEnd) change.atEnd(out);
    QStringList result;
    for (const std::string &line : out) result << QString::fromStdString(line);
    return result;
}
