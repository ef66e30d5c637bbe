// Starts a program and reports how long its first top-level window takes to
// be mapped and first drawn on the X server in DISPLAY, and the program's
// peak resident memory.
//
//   window_map_timer [--settle MS] -- PROGRAM [ARGS...]
//       prints "map_ms=... paint_ms=... maxrss_kib=..." on one line
//   window_map_timer --self [COUNT]
//       the observer's own latency: the median time from mapping a window of
//       its own to receiving the MapNotify for it
//
// The clock starts just before fork(), so exec and dynamic loading count.
// Map and first drawing are seen as X events (SubstructureNotify on the root
// window, XDamage on every new top-level window), so nothing is polled. The
// program is left running for --settle milliseconds after the map (default
// 500) so that its first paint and whatever it does right after showing
// count towards its peak memory; then it is sent SIGTERM (SIGKILL after 2 s)
// and its peak RSS is read from wait4().

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits up to timeoutMs for X events; false when none came.
bool WaitForEvents(Display *display, int timeoutMs) {
    if (XPending(display) > 0) return true;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    return poll(&fd, 1, std::max(timeoutMs, 0)) > 0 && XPending(display) > 0;
}

int SelfLatency(Display *display, int count) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
    XSync(display, False);
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        XMapWindow(display, window);
        XFlush(display);
        for (bool seen = false; !seen;) {
            XEvent event;
            XNextEvent(display, &event);
            seen = event.type == MapNotify && event.xmap.window == window;
        }
        samples.push_back(MsSince(start));
        XUnmapWindow(display, window);
        XSync(display, True);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("self_map_ms=%.4f min_ms=%.4f max_ms=%.4f count=%d\n", samples[samples.size() / 2], samples.front(),
                samples.back(), count);
    return 0;
}

// Windows may go before their Damage is made, and input-only ones take none;
// such errors are expected and change nothing that is measured.
int IgnoreError(Display *, XErrorEvent *) { return 0; }

int Usage() {
    std::fprintf(stderr, "usage: window_map_timer [--settle MS] -- PROGRAM [ARGS...]\n"
                         "       window_map_timer --self [COUNT]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    int settleMs = 500;
    int first = 1;
    bool self = false;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--settle" && first + 1 < argc) {
            settleMs = std::atoi(argv[++first]);
        } else if (arg == "--self") {
            self = true;
        } else if (arg == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_map_timer: cannot open display\n");
        return 1;
    }
    if (self) return SelfLatency(display, first < argc ? std::max(1, std::atoi(argv[first])) : 200);
    if (first >= argc) return Usage();

    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "window_map_timer: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    std::map<Window, Damage> damages;
    Window mapped = 0;
    double mapMs = -1, paintMs = -1;
    Clock::time_point mapTime;
    bool exited = false;
    int status = 0;
    rusage usage{};
    const int kGiveUpMs = 30000;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        if (mapped && MsSince(mapTime) >= settleMs) break;
        if (MsSince(start) > kGiveUpMs) break;
        const int waitMs = mapped ? settleMs - static_cast<int>(MsSince(mapTime)) : 20;
        if (!WaitForEvents(display, std::min(waitMs, 20))) continue;
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect) {
            // Watched from creation on: the first drawing may follow the map at once.
            damages[event.xcreatewindow.window] =
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect && !mapped) {
            mapMs = MsSince(start);
            mapTime = Clock::now();
            mapped = event.xmap.window;
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
            if (mapped && damage->drawable == mapped && paintMs < 0) paintMs = MsSince(start);
            XDamageSubtract(display, damage->damage, None, None);
        }
    }

    if (!exited) {
        kill(child, SIGTERM);
        for (int i = 0; i < 200 && !exited; ++i) {
            if (wait4(child, &status, WNOHANG, &usage) == child) exited = true;
            else usleep(10000);
        }
        if (!exited) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
        }
    } else {
        getrusage(RUSAGE_CHILDREN, &usage);
    }
    XCloseDisplay(display);

    if (!mapped) {
        std::fprintf(stderr, "window_map_timer: %s mapped no window (%s)\n", argv[first],
                     exited ? "it exited" : "timed out");
        return 1;
    }
    std::printf("map_ms=%.3f paint_ms=%.3f maxrss_kib=%ld\n", mapMs, paintMs, usage.ru_maxrss);
    return 0;
}
