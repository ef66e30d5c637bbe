#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Names in one UTF-8 buffer, each ending where ends says.
struct NameBuffer {
    void Add(std::string_view name) {
        text.append(name);
        // A file's text is far below 4 GiB.
        ends.push_back(static_cast<std::uint32_t>(text.size()));
    }
    std::string text;
    std::vector<std::uint32_t> ends;
};

// The editor's names as rows: all of them in one UTF-8 buffer, a row's
// QString made only when asked for, so that a section of a million names
// weighs little more than their bytes (a QStringList held them at three times
// that and more).
class NameListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // In one reset.
    void SetNames(NameBuffer names);
    void SetNames(const std::vector<std::string> &names);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The combo box's clear() removes every row through this.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;
    // The row asked for last, made once: the combo box, its line edit and
    // the window each take it, and copies of one QString share its data, as
    // with a list of QStrings (a name of megabytes made for each would be
    // held several times over).
    mutable int cachedRow_ = -1;
    mutable QString cached_;
};

} // namespace pc
