/*
 * Presents the cells painted by one widget to screen readers as a two-level tree of separate
 * interfaces. Qt reaches the view's interface through a factory; from there readers go down to the
 * shown month frames and headings, and from a frame to its weeks and days. Both levels build their
 * child lists with the same helper and take the cell interfaces from the view's AccessibleCell, so
 * a cell is named everywhere by its kind and index. Nothing is copied from the view: text,
 * rectangles and states are asked for at each call. An activation observer, set up along with the
 * factory, records whether a reader is listening.
 */
#include "app/year_view_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <utility>
#include <vector>

namespace pc {

namespace {

using Kind = YearView::Kind;
using Cell = std::pair<Kind, int>;

// What readers find inside the view, or inside month frame `month`: the
// shown cells in the order the labels once stood, as hidden labels were
// never read.
std::vector<Cell> Children(const YearView *view, int month) {
    std::vector<Cell> cells;
    // A negative month asks for the view's own children. Weeks and days are left out there, as
    // they belong to their frames, and a hidden frame gives an empty list.
    if (month < 0) {
        for (Kind kind : {Kind::Month, Kind::WeekdayHeading, Kind::WeekHeading})
            for (int i = 0; i < YearView::Count(kind); ++i)
                if (view->IsCellShown(kind, i)) cells.emplace_back(kind, i);
    } else if (view->IsCellShown(Kind::Month, month)) {
        // Cells are numbered month by month, 6 weeks and 42 days each: month 2 holds weeks 12 to
        // 17 and days 84 to 125.
        for (int w = 6 * month; w < 6 * month + 6; ++w)
            if (view->IsCellShown(Kind::Week, w)) cells.emplace_back(Kind::Week, w);
        for (int d = 42 * month; d < 42 * month + 42; ++d)
            if (view->IsCellShown(Kind::Day, d)) cells.emplace_back(Kind::Day, d);
    }
    return cells;
}

// The inverse of the ranges in Children: day 100 gives 100 / 42 = 2. Frames and headings give -1,
// meaning that their parent is the view itself.
int MonthOf(Kind kind, int index) {
    switch (kind) {
    case Kind::Week: return index / 6;
    case Kind::Day: return index / 42;
    default: return -1;
    }
}

QRect ScreenRect(const YearView *view, Kind kind, int index) {
    const QRect r = view->CellRect(kind, index);
    return {view->mapToGlobal(r.topLeft()), r.size()};
}

class CellAccessible;

// Declared ahead because CellAccessible calls it, while its body needs that class complete for the
// cast.
int IndexIn(const std::vector<Cell> &cells, const QAccessibleInterface *child);

QAccessibleInterface *ChildAt(YearView *view, const std::vector<Cell> &cells, int x, int y) {
    // The later cell lies on top where two overlap.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        if (ScreenRect(view, it->first, it->second).contains(x, y)) return view->AccessibleCell(it->first, it->second);
    return nullptr;
}

// Holds only the cell's address within the view, so a change of text or visibility needs no update
// here. The guarded pointer turns null once the view is gone, and every method that uses the view
// tests it first.
class CellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellAccessible(YearView *view, Kind kind, int index) : view_(view), kind_(kind), index_(index) {}

    Kind CellKind() const { return kind_; }
    int Index() const { return index_; }

    bool isValid() const override { return view_; }
    // A cell has no QObject of its own, so Qt can't look its interface up by object.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override {
        if (!view_) return nullptr;
        const int month = MonthOf(kind_, index_);
        return month < 0 ? QAccessible::queryAccessibleInterface(view_.data())
                         : view_->AccessibleCell(Kind::Month, month);
    }
    QAccessibleInterface *child(int i) const override {
        if (!view_ || kind_ != Kind::Month) return nullptr;
        const std::vector<Cell> cells = Children(view_, index_);
        // The number counts shown cells only: with week 12 hidden, child 0 of month 2 is week 13.
        // A number kept by a reader may thus name another cell after a change.
        return i >= 0 && i < int(cells.size()) ? view_->AccessibleCell(cells[i].first, cells[i].second) : nullptr;
    }
    int childCount() const override { return view_ && kind_ == Kind::Month ? int(Children(view_, index_).size()) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return view_ && kind_ == Kind::Month ? IndexIn(Children(view_, index_), child) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        return view_ && kind_ == Kind::Month ? ChildAt(view_, Children(view_, index_), x, y) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        if (!view_ || kind_ != Kind::Month || !view_->hasFocus()) return nullptr;
        const int day = view_->FocusedDay();
        // Only the frame that holds the marked day answers: for day 100 that is frame 2.
        return day >= 0 && day / 42 == index_ ? view_->AccessibleCell(Kind::Day, day) : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        if (!view_) return {};
        if (t == QAccessible::Name) return view_->CellText(kind_, index_);
        if (t == QAccessible::Description && kind_ == Kind::Day) return view_->DayDescription(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return view_ ? ScreenRect(view_, kind_, index_) : QRect(); }
    QAccessible::Role role() const override {
        return kind_ == Kind::Month ? QAccessible::Grouping : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!view_) {
            state.invalid = true;
            return state;
        }
        const int month = MonthOf(kind_, index_);
        // A day or week may still be marked as shown while its frame is hidden, so the frame is
        // tested as well, in line with Children.
        state.invisible = !view_->isVisible() || !view_->IsCellShown(kind_, index_) ||
                          (month >= 0 && !view_->IsCellShown(Kind::Month, month));
        if (kind_ == Kind::Day) {
            state.focusable = true;
            state.focused = view_->hasFocus() && view_->FocusedDay() == index_;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the action part lies at another address than the
        // object's start, and a void pointer can't be adjusted later. Other kinds give null, so no
        // press is offered on them.
        return type == QAccessible::ActionInterface && kind_ == Kind::Day
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    // A day cell is pressed as a click on it.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override {
        if (view_ && action == pressAction()) view_->ActivateDay(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<YearView> view_;
    Kind kind_;
    int index_;
};

int IndexIn(const std::vector<Cell> &cells, const QAccessibleInterface *child) {
    // Matched by kind and index, not by pointer. A null pointer or an interface of another class
    // fails the cast and gives -1.
    const auto *cell = dynamic_cast<const CellAccessible *>(child);
    if (!cell) return -1;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == Cell(cell->CellKind(), cell->Index())) return int(i);
    return -1;
}

// The view holds the shown month frames and headings; the focus, when the
// view has it, stands on the marked day.
class YearViewAccessible final : public QAccessibleWidget {
public:
    explicit YearViewAccessible(YearView *view) : QAccessibleWidget(view, QAccessible::Pane) {}

    YearView *View() const { return static_cast<YearView *>(widget()); }

    int childCount() const override { return int(Children(View(), -1).size()); }
    QAccessibleInterface *child(int i) const override {
        const std::vector<Cell> cells = Children(View(), -1);
        return i >= 0 && i < int(cells.size()) ? View()->AccessibleCell(cells[i].first, cells[i].second) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override { return IndexIn(Children(View(), -1), child); }
    QAccessibleInterface *childAt(int x, int y) const override { return ChildAt(View(), Children(View(), -1), x, y); }
    QAccessibleInterface *focusChild() const override {
        // The day is returned directly, though in the tree it is a child of its month frame, not
        // of the view.
        const int day = View()->hasFocus() ? View()->FocusedDay() : -1;
        return day >= 0 ? View()->AccessibleCell(Kind::Day, day) : nullptr;
    }
};

// Starts from Qt's state at the moment it is made and then follows the notices.
class ReaderWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { listening = active; }
    bool listening = QAccessible::isActive();
};

// Null for any other object lets Qt go on to its other factories. The class name isn't needed, as
// the cast decides.
QAccessibleInterface *YearViewFactory(const QString &, QObject *object) {
    auto *view = qobject_cast<YearView *>(object);
    return view ? new YearViewAccessible(view) : nullptr;
}

// Made with the first view, so that it hears every change after; kept to
// the end, as Qt holds on to its observers.
ReaderWatch *Watch() {
    static ReaderWatch *const watch = [] {
        auto *made = new ReaderWatch;
        QAccessible::installActivationObserver(made);
        return made;
    }();
    return watch;
}

} // namespace

void InstallYearViewAccessibility() {
    // The static's initializer runs once, however many views are made, and the comma operator
    // keeps the order: factory first, then observer.
    static const bool installed = (QAccessible::installFactory(YearViewFactory), Watch(), true);
    Q_UNUSED(installed);
}

// Either source is enough, so a notice given to the observer alone counts as a listening reader.
bool ReadersListen() { return Watch()->listening || QAccessible::isActive(); }

// Each call makes a new interface that the caller must take over, by registering it with Qt's
// cache, which then deletes it.
QAccessibleInterface *MakeYearCellAccessible(YearView *view, YearView::Kind kind, int index) {
    return new CellAccessible(view, kind, index);
}

} // namespace pc
