#pragma once

#include "kit/shown_text.h"
#include "reminders/reminder_choices.h"
#include "reminders/reminder_scan.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace pc {

// The reminder window's lines as rows of a list view: a row's text is made
// only when the view shows or asks for it, so a list of a million lines costs
// no more than the lines themselves. Qt::UserRole holds a row's choice.
class ReminderListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void SetLines(std::vector<ReminderLine> lines);
    // The lines with their choices, shared so that a save copies nothing.
    std::shared_ptr<const std::vector<ReminderLine>> Lines() const { return lines_; }
    const ReminderLine &Line(int row) const { return (*lines_)[static_cast<std::size_t>(row)]; }

    // The row with the longest text, which sizes every row of the view.
    int LongestRow() const { return longestRow_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Points the lines at the records as this program's write left them.
    void FollowOwnWrite(const RecordFates &fates) { pc::FollowOwnWrite(*lines_, fates); }
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::shared_ptr<std::vector<ReminderLine>> lines_ = std::make_shared<std::vector<ReminderLine>>();
    int longestRow_ = 0;
};

// Every row of a view with uniform item sizes takes the size of one sample
// row, which Qt takes from the last; the longest row is the sample here, so
// that a wide line can still be scrolled to as in a list of items.
class LongestRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace pc
