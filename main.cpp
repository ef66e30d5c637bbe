#include "app/main_window.h"
#include "autostart/start_options.h"
#include "commands/commands_module.h"
#include "events/store/event_store.h"
#include "kit/app_icon.h"
#include "kit/clock.h"
#include "kit/desktop_notifier.h"
#include "kit/program_style.h"
#include "kit/user_notifier.h"
#include "options/option_reader.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Without a display the toolkit ends the start with a fatal message in
// English and an abort (exit code 134). While the application object is
// made, its messages are held back: a fatal one is told in Russian instead
// and ends the program with 2; otherwise they are passed on once it stands.
struct HeldMessage {
    QtMsgType type;
    const char *category; // the toolkit's are string literals
    QString text;
};
std::mutex heldMutex; // a thread of the toolkit's may tell something meanwhile
std::vector<HeldMessage> heldMessages;
QtMessageHandler passOn = nullptr;

void HoldToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        std::fputs("perpetual-calendar: не найден дисплей, окну негде открыться (задайте DISPLAY или "
                   "WAYLAND_DISPLAY графического сеанса)\n",
                   stderr);
        std::fflush(nullptr);
        std::_Exit(pc::kExitRefused);
    }
    const std::lock_guard lock(heldMutex);
    heldMessages.push_back({type, context.category, text});
}

void PassHeldMessagesOn() {
    qInstallMessageHandler(passOn);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(heldMutex);
        held = std::exchange(heldMessages, {});
    }
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        passOn ? passOn(message.type, context, message.text) : qt_message_output(message.type, context, message.text);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    // The commands without a window are answered before the toolkit starts:
    // they need no display.
    if (!pc::IsPlainWindowStart(argc, argv)) {
        const pc::CommandsModule *module = pc::CommandsModule::Load();
        if (!module) return pc::kExitRefused;
        if (const int code = module->runFileCommand(argc, argv); code != pc::kNoFileCommand) return code;
    }
    const pc::StartOptions options = pc::ReadStartOptions(argc, argv);
    if (options.exitCode) return *options.exitCode;
    const pc::EventStore store = pc::EventStore::ForWindow(options.file);

    // A large memo.ini is read and scanned while the toolkit starts: that is
    // then the longest step of the start-up.
    pc::SystemClock clock;
    const QDate today = clock.Now().date();
    std::future<pc::StartUpRead> firstRead =
        store.ReadAndScanAhead({today.year(), today.month(), today.day()}, pc::MainWindow::kStartOption);
    passOn = qInstallMessageHandler(HoldToolkitMessage);
    QApplication app(argc, argv);
    PassHeldMessagesOn();
    pc::ApplyProgramLook(app);
    app.setWindowIcon(pc::AppIcon());

    pc::MessageBoxNotifier notifier;
    pc::DBusDesktopNotifier desktop;
    pc::MainWindow window(clock, notifier, store.Path());
    window.SetDesktopNotifier(&desktop);
    QObject::connect(&window, &pc::MainWindow::endRequested, &app, &QApplication::quit);
    window.StartUp(firstRead.get());
    if (options.minimized)
        window.showMinimized();
    else
        window.show();
    return app.exec();
}
