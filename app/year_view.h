#pragma once

#include "calendar/year_page.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

namespace pc {

// The year's twelve month grids and the headings beside them, painted by one
// widget: month frames with their captions, week numbers, day numbers,
// weekday headings and "Неделя". Each cell keeps what it shows, and a change
// repaints that cell alone. Screen readers see every shown cell as a label
// of its own (year_view_accessible.cpp); the keyboard moves a focus mark
// from day to day.
class YearView : public QWidget {
    Q_OBJECT

public:
    // The page's cells, PageCell by PageCell.
    enum class Kind {
        Month = int(PageCell::Month),
        Week = int(PageCell::Week),
        Day = int(PageCell::Day),
        WeekdayHeading = int(PageCell::WeekdayHeading),
        WeekHeading = int(PageCell::WeekHeading),
    };
    Q_ENUM(Kind)
    static int Count(Kind kind);

    explicit YearView(QWidget *parent = nullptr);
    ~YearView() override;

    // Each setter repaints the cell only when what it shows changes.
    void SetMonth(int index, const QString &caption, bool shown);
    // Week numbers and weekday headings; the "Неделя" headings keep their text.
    void SetCell(Kind kind, int index, const QString &text, bool shown);
    void SetDay(int index, const QString &text, bool bold, const QColor &color, bool shown);

    QString CellText(Kind kind, int index) const;
    // In the view's coordinates.
    QRect CellRect(Kind kind, int index) const;
    bool IsCellShown(Kind kind, int index) const;
    QColor CellColor(Kind kind, int index) const;
    bool IsCellBold(Kind kind, int index) const;

    void SetDayClickHandler(std::function<void(int)> handler) { onDayClick_ = std::move(handler); }
    // What screen readers are told of a day cell, asked for only when one reads it.
    void SetDayDescriber(std::function<QString(int)> describe) { describeDay_ = std::move(describe); }
    QString DayDescription(int index) const { return describeDay_ ? describeDay_(index) : QString(); }
    // A click on a shown day, without the mouse: the key and the readers' press action.
    void ActivateDay(int index);

    // The day cell the focus mark stands on, -1 when none is shown.
    int FocusedDay() const;

    // The shown day cell on top at the point, -1 for none.
    int DayAt(const QPoint &point) const;

    // The screen readers' interface of a shown cell, made on the first ask.
    QAccessibleInterface *AccessibleCell(Kind kind, int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Item {
        QString text;
        const QStaticText *shaped = nullptr;
        QColor color; // invalid: the palette's text colour
        bool bold = false;
        bool shown = false;
    };

    Item &ItemAt(Kind kind, int index);
    const Item &ItemAt(Kind kind, int index) const;
    const QStaticText *Shape(const QString &text, bool bold);
    // Repaints a changed cell and tells screen readers that listen.
    void Changed(Kind kind, int index, bool textChanged, bool shownChanged);
    void PaintFrame(QPainter &painter, int month);
    void PaintItem(QPainter &painter, Kind kind, int index);
    void MoveFocusMark(int days);
    void MarkFocus(int cell);
    void TellFocus();
    QRect FocusMarkRect(int cell) const;

    QFont regular_;
    QFont bold_;
    // The top of a one-line text centred in a 17-pixel cell, as labels draw it.
    qreal textTop_ = 0;
    qreal boldTextTop_ = 0;
    // Node-based, so the cells' pointers into them stay valid.
    std::unordered_map<QString, QStaticText> shapedRegular_;
    std::unordered_map<QString, QStaticText> shapedBold_;

    std::array<Item, 12> months_{};
    std::array<Item, 72> weeks_{};
    std::array<Item, 504> days_{};
    std::array<Item, 42> headings_{};
    std::array<Item, 6> weekHeadings_{};

    std::function<void(int)> onDayClick_;
    std::function<QString(int)> describeDay_;
    int pressedDay_ = -1;
    // The focus mark's day as month (0..11) and day number, kept over a
    // step of the year; -1 until the grid first takes the focus.
    int focusMonth_ = -1;
    int focusDayNumber_ = 0;
    int paintedMark_ = -1; // the cell the mark was last painted on

    // The readers' cell interfaces, registered with Qt's cache; 0 where none
    // was made yet. Freed with the view.
    std::vector<QAccessible::Id> accessibleIds_;
};

} // namespace pc
