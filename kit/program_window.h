#pragma once

#include <QWidget>

class QPushButton;

namespace pc {

// What the program's three windows have in common: fixed size with a close
// and a minimise box, read by screen readers as a window, centred on its
// screen when first shown, Tab stopping once at an option group, and Enter
// anywhere but on another push button pressing the default button, if any.
class ProgramWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProgramWindow(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPushButton *DefaultButton() const;

    bool centred_ = false;
};

} // namespace pc
