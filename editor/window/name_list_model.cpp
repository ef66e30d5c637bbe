/*
 * Serves names to a view as slices of one UTF-8 buffer: row i runs from ends_[i - 1], or from 0
 * for the first row, up to ends_[i]. data turns a slice into a QString on request and keeps the
 * last one made. SetNames replaces the whole buffer and removeRows cuts a range out of it; both
 * drop the kept row, since its number may then mean another name.
 */
#include "editor/window/name_list_model.h"

#include "kit/shown_text.h"

#include <utility>

namespace pc {

void NameListModel::SetNames(NameBuffer names) {
    beginResetModel();
    cachedRow_ = -1;
    cached_.clear();
    // A move carries spare capacity along, so the room left over from growing is given up first.
    names.text.shrink_to_fit();
    names.ends.shrink_to_fit();
    text_ = std::move(names.text);
    ends_ = std::move(names.ends);
    endResetModel();
}

void NameListModel::SetNames(const std::vector<std::string> &names) {
    NameBuffer buffer;
    for (const std::string &name : names) buffer.Add(name);
    SetNames(std::move(buffer));
}

int NameListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant NameListModel::data(const QModelIndex &index, int role) const {
    // The combo box asks for its current text with no row chosen: nothing.
    if (!index.isValid()) return {};
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (index.row() != cachedRow_) {
        const auto row = static_cast<std::size_t>(index.row());
        const std::uint32_t start = row == 0 ? 0 : ends_[row - 1];
        cached_ = Utf8AtSize(std::string_view(text_).substr(start, ends_[row] - start));
        cachedRow_ = index.row();
    }
    return cached_;
}

bool NameListModel::removeRows(int row, int count, const QModelIndex &parent) {
    if (parent.isValid() || row < 0 || count < 0 || row + count > rowCount()) return false;
    if (count == 0) return true;
    beginRemoveRows(parent, row, row + count - 1);
    cachedRow_ = -1;
    cached_.clear();
    const auto first = static_cast<std::size_t>(row), last = first + static_cast<std::size_t>(count);
    const std::uint32_t start = first == 0 ? 0 : ends_[first - 1];
    const std::uint32_t removed = ends_[last - 1] - start;
    text_.erase(start, removed);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(first), ends_.begin() + static_cast<std::ptrdiff_t>(last));
    // The names behind the cut have slid back by its bytes. For ab, cde, f the ends are 2, 5, 6;
    // removing row 1 cuts 3 bytes and leaves 2, 3.
    for (std::size_t i = first; i < ends_.size(); ++i) ends_[i] -= removed;
    if (ends_.empty()) {
        // Erasing keeps the capacity; swapping with empty objects gives it back.
        std::string().swap(text_);
        std::vector<std::uint32_t>().swap(ends_);
    }
    endRemoveRows();
    return true;
}

} // namespace pc
