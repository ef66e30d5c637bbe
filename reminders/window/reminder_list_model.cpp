/*
 * Holds the reminder lines in one shared vector and serves them to a list view as a flat list. The
 * view reads a row's text and choice through data, and a changed choice comes back through setData
 * into that vector. Filling the list also finds its longest row, which the delegate measures in
 * place of any row it is asked about.
 */
#include "reminders/window/reminder_list_model.h"

#include <string_view>

namespace pc {

void ReminderListModel::SetLines(std::vector<ReminderLine> lines) {
    beginResetModel();
    // A new list, not the old one changed: a save made from the old one keeps it.
    lines_ = std::make_shared<std::vector<ReminderLine>>(std::move(lines));
    longestRow_ = 0;
    // Row 0 stands until a strictly longer text turns up: lengths 5, 9, 9 give row 1. Length is
    // counted in stored chars, not in pixels.
    for (std::size_t i = 1; i < lines_->size(); ++i)
        if ((*lines_)[i].text.size() > (*lines_)[static_cast<std::size_t>(longestRow_)].text.size())
            longestRow_ = static_cast<int>(i);
    endResetModel();
}

int ReminderListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_->size());
}

QVariant ReminderListModel::data(const QModelIndex &index, int role) const {
    // Line() does no bounds check, so a stale or foreign index has to stop here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ReminderLine &row = Line(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return ShownText(row.text);
    case Qt::UserRole: return row.choice;
    default: return {};
    }
}

bool ReminderListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::UserRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    (*lines_)[static_cast<std::size_t>(index.row())].choice = value.toInt();
    // The vector is changed in place, so a holder of Lines() sees the new choice too.
    emit dataChanged(index, index, {Qt::UserRole});
    return true;
}

Qt::ItemFlags ReminderListModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QSize LongestRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = qobject_cast<const ReminderListModel *>(index.model());
    if (!model) return QStyledItemDelegate::sizeHint(option, index);
    return QStyledItemDelegate::sizeHint(option, model->index(model->LongestRow()));
}

} // namespace pc
