#include "app/main_window.h"
#include "autostart/start_options.h"
#include "commands/commands_module.h"
#include "events/event_file.h"
#include "kit/app_icon.h"
#include "kit/clock.h"
#include "kit/desktop_notifier.h"
#include "kit/program_style.h"
#include "kit/user_notifier.h"
#include "reminders/start_up_scan.h"

#include <QApplication>

#include <future>
#include <string_view>

int main(int argc, char *argv[]) {
    // The commands without a window are answered before the toolkit starts:
    // they need no display.
    if (argc > 1 && !(argc == 2 && std::string_view(argv[1]) == "--minimized")) {
        const pc::CommandsModule *module = pc::CommandsModule::Load();
        if (!module) return 2;
        if (const int code = module->runFileCommand(argc, argv); code != pc::kNoFileCommand) return code;
    }
    const pc::StartOptions options = pc::ReadStartOptions(argc, argv);
    if (options.exitCode) return *options.exitCode;

    // A large memo.ini is read and scanned while the toolkit starts: that is
    // then the longest step of the start-up.
    pc::SystemClock clock;
    const QDate today = clock.now().date();
    std::future<pc::StartUpRead> firstRead = pc::ReadAndScanAhead(
        pc::kEventFileName, {today.year(), today.month(), today.day()}, pc::MainWindow::kStartOption);
    QApplication app(argc, argv);
    pc::ApplyProgramLook(app);
    app.setWindowIcon(pc::AppIcon());

    pc::MessageBoxNotifier notifier;
    pc::DBusDesktopNotifier desktop;
    pc::MainWindow window(clock, notifier, pc::kEventFileName);
    window.setDesktopNotifier(&desktop);
    QObject::connect(&window, &pc::MainWindow::endRequested, &app, &QApplication::quit);
    window.StartUp(firstRead.get());
    if (options.minimized)
        window.showMinimized();
    else
        window.show();
    return app.exec();
}
