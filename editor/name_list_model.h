#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// The editor's names as rows: all of them in one UTF-8 buffer, a row's
// QString made only when asked for, so that a section of a million names
// weighs little more than their bytes (a QStringList held them at three times
// that and more).
class NameListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // In one reset; each name is let go once copied.
    void setNames(std::vector<std::string> names);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The combo box's clear() removes every row through this.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    std::string text_;
    // Where each name ends in text_; a file's text is far below 4 GiB.
    std::vector<std::uint32_t> ends_;
};

} // namespace pc
