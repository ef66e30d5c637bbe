// The floor of any Qt 6 Widgets start: one window with one label, nothing
// else. scripts/startup-time times it beside the calendar and yad, so that
// the calendar's figures can be read as what it adds to this.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Вечный календарь"));
    label.resize(200, 40);
    label.show();
    return app.exec();
}
