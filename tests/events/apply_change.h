#pragma once

#include "events/rewrite.h"

#include <QStringList>

// Runs a writer's change over lines in memory, as the rewrite runs it over the file.
inline QStringList ApplyChange(const QStringList &lines, const pc::LineChange &change) {
    std::vector<std::string> in;
    for (const QString &line : lines) in.push_back(line.toStdString());
    QStringList result;
    for (const std::string &line : pc::ApplyLineChange(std::move(in), change)) result << QString::fromStdString(line);
    return result;
}
