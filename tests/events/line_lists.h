#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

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

} // namespace pc::test
