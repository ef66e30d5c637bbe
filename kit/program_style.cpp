#include "kit/program_style.h"

#include "kit/ui_font.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace pc {

namespace {

const QString kGroupBoxFrame = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
// Fusion's distance from the title's height to the frame's top edge.
constexpr int kGroupBoxTopMargin = 3;

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const {
    if (element == PE_FrameGroupBox) {
        if (!frameRead_) {
            frameRead_ = true;
            QImageReader reader(kGroupBoxFrame, "png");
            reader.setAutoDetectImageFormat(false);
            groupBoxFrame_ = QPixmap::fromImage(reader.read());
        }
        // Without the picture (another Qt), Fusion draws the frame itself.
        if (!groupBoxFrame_.isNull()) {
            // As Fusion: a plain untitled box has no title's height above its frame.
            const auto *box = qobject_cast<const QGroupBox *>(widget);
            const int top =
                box && !box->isCheckable() && box->title().isEmpty()
                    ? kGroupBoxTopMargin
                    : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + kGroupBoxTopMargin;
            qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), groupBoxFrame_);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ApplyProgramLook(QApplication &app) {
    app.setStyle(new ProgramStyle);
    app.setFont(UiFont(false));
}

} // namespace pc
