#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::test {

// The tests write lines as QStringList; the core reads them as views.
inline std::vector<std::string> StdLines(const QStringList &lines) {
    std::vector<std::string> out;
    for (const QString &line : lines) out.push_back(line.toStdString());
    return out;
}

template <typename Line> QStringList QtLines(const std::vector<Line> &lines) {
    QStringList out;
    for (const Line &line : lines) out << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return out;
}

// The core's views as strings a test can keep and compare.
inline std::vector<std::string> Strings(const std::vector<std::string_view> &lines) {
    return {lines.begin(), lines.end()};
}

// Lines a test owns, handed to the core as the views it reads. Not copied:
// the views would point into the original.
class OwnedLines {
public:
    explicit OwnedLines(std::vector<std::string> lines)
        : lines_(std::move(lines)), views_(lines_.begin(), lines_.end()) {}
    explicit OwnedLines(const QStringList &lines) : OwnedLines(StdLines(lines)) {}
    OwnedLines(const OwnedLines &) = delete;
    OwnedLines &operator=(const OwnedLines &) = delete;
    OwnedLines(OwnedLines &&) = default; // the strings stay where they are

    operator const std::vector<std::string_view> &() const { return views_; }
    const std::vector<std::string_view> &views() const { return views_; }

private:
    std::vector<std::string> lines_;
    std::vector<std::string_view> views_;
};

inline OwnedLines Views(const QStringList &lines) { return OwnedLines(lines); }
inline OwnedLines Views(std::vector<std::string> lines) { return OwnedLines(std::move(lines)); }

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
