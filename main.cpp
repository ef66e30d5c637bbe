#include "app/main_window.h"
#include "commands/file_commands.h"
#include "events/event_file.h"
#include "kit/app_icon.h"
#include "kit/clock.h"
#include "kit/program_style.h"
#include "kit/user_notifier.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    if (const auto code = pc::RunFileCommand(argc, argv)) return *code;
    QApplication app(argc, argv);
    pc::ApplyProgramLook(app);
    app.setWindowIcon(pc::AppIcon());

    pc::SystemClock clock;
    pc::MessageBoxNotifier notifier;
    pc::MainWindow window(clock, notifier, pc::kEventFileName);
    notifier.setParent(&window);
    QObject::connect(&window, &pc::MainWindow::endRequested, &app, &QApplication::quit);
    window.StartUp();
    window.show();
    return app.exec();
}
