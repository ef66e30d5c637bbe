#pragma once

#include <QPixmap>
#include <QProxyStyle>

class QApplication;

namespace pc {

// Qt's Fusion style, with group-box frames painted from Fusion's own picture
// read as PNG directly. Fusion reads it by file name, and that makes Qt load
// every image-format plugin on the system to ask each whether it reads PNG:
// about half a MiB and several milliseconds of the first paint, for a picture
// the built-in reader handles. The frames come out the same, pixel for pixel.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    mutable QPixmap groupBoxFrame_;
    mutable bool frameRead_ = false;
};

// The program's style, and the interface font for every text, message boxes
// too, so that no other face is loaded: as the program and its benchmarks start.
void ApplyProgramLook(QApplication &app);

} // namespace pc
