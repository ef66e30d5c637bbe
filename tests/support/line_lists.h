#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pc::test {

// The core takes lines as std::string; the tests write them as QStringList.
inline std::vector<std::string> StdLines(const QStringList &lines) {
    std::vector<std::string> out;
    for (const QString &line : lines) out.push_back(line.toStdString());
    return out;
}

inline QStringList QtLines(const std::vector<std::string> &lines) {
    QStringList out;
    for (const std::string &line : lines) out << QString::fromStdString(line);
    return out;
}

// Expected files: the given lines with some replaced, removed or one inserted.
inline QStringList Replaced(QStringList lines, const QList<QPair<int, QString>> &changes) {
    for (const auto &[index, text] : changes) lines[index] = text;
    return lines;
}

inline QStringList Removed(QStringList lines, QList<int> indexes) {
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    for (int index : indexes) lines.removeAt(index);
    return lines;
}

inline QStringList Inserted(QStringList lines, int index, const QString &line) {
    lines.insert(index, line);
    return lines;
}

} // namespace pc::test
