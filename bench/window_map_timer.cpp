// Starts a program and reports how long its first top-level window takes to
// be mapped and first drawn on the X server in DISPLAY, and the program's
// peak resident memory.
//
//   window_map_timer [--settle MS] [--steps N] -- PROGRAM [ARGS...]
//       prints "map_ms=... paint_ms=... maxrss_kib=... windows=..." on one
//       line (windows: the top-level windows mapped, a pop-up included);
//       with --steps, "step_ms=... steps=..." after it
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
//
// --steps N: after the settle, N presses of the Up key (XTest, with the input
// focus on the first window, as a user's key reaches it), each timed from the
// press to the last drawing into that window that it caused: the last XDamage
// rectangle before 100 ms without any. The rectangles the idle window draws by
// itself (its clock, the text cursor) are learnt first, for 1.2 s without
// input, and ignored; the median of the N steps is printed. Parts of the
// window under another one (the reminder window, with no window manager to
// place it) are not drawn and report nothing. WINDOW_MAP_TIMER_VERBOSE=1
// prints each step on stderr.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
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

double Median(std::vector<double> samples) {
    if (samples.empty()) return -1;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

using Rect = std::tuple<int, int, int, int>;

// The drawing into one window, rectangle by rectangle, for the year steps.
class StepTimer {
public:
    StepTimer(Display *display, int damageEvent, Window window)
        : display_(display), damageEvent_(damageEvent), window_(window),
          damage_(XDamageCreate(display, window, XDamageReportRawRectangles)) {}

    // Notes every rectangle drawn in that time without input.
    void LearnIdle(int ms) {
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        const auto start = Clock::now();
        while (MsSince(start) < ms) {
            if (!WaitForEvents(display_, 20)) continue;
            Rect rect;
            if (NextRect(rect)) idle_.insert(rect);
        }
    }

    // One press of Up: ms from the press to the last rectangle drawn for it,
    // or -1 when nothing was drawn within 2 s.
    double Step() {
        const KeyCode up = XKeysymToKeycode(display_, XK_Up);
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        const auto press = Clock::now();
        XTestFakeKeyEvent(display_, up, True, CurrentTime);
        XTestFakeKeyEvent(display_, up, False, CurrentTime);
        XFlush(display_);
        double last = -1;
        int rects = 0;
        for (;;) {
            const double now = MsSince(press);
            if (last >= 0 && now - last >= kQuietMs) break;
            if (last < 0 && now >= 2000) break;
            if (!WaitForEvents(display_, 5)) continue;
            Rect rect;
            const bool drawn = NextRect(rect);
            if (drawn && !idle_.count(rect)) {
                last = MsSince(press);
                ++rects;
            }
        }
        if (std::getenv("WINDOW_MAP_TIMER_VERBOSE"))
            std::fprintf(stderr, "step_ms=%.3f rectangles=%d idle=%zu\n", last, rects, idle_.size());
        return last;
    }

private:
    static constexpr double kQuietMs = 100;

    // The next event; true with its rectangle when it is drawing into the window.
    bool NextRect(Rect &rect) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != damageEvent_ + XDamageNotify) return false;
        const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
        if (damage->damage != damage_) return false;
        rect = {damage->area.x, damage->area.y, damage->area.width, damage->area.height};
        return true;
    }

    Display *display_;
    int damageEvent_;
    Window window_;
    Damage damage_;
    std::set<Rect> idle_;
};

// Windows may go before their Damage is made, and input-only ones take none;
// such errors are expected and change nothing that is measured.
int IgnoreError(Display *, XErrorEvent *) { return 0; }

int Usage() {
    std::fprintf(stderr, "usage: window_map_timer [--settle MS] [--steps N] -- PROGRAM [ARGS...]\n"
                         "       window_map_timer --self [COUNT]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    int settleMs = 500;
    int steps = 0;
    int first = 1;
    bool self = false;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--settle" && first + 1 < argc) {
            settleMs = std::atoi(argv[++first]);
        } else if (arg == "--steps" && first + 1 < argc) {
            steps = std::max(0, std::atoi(argv[++first]));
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
    int windows = 0;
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
        } else if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            ++windows;
            if (!mapped) {
                mapMs = MsSince(start);
                mapTime = Clock::now();
                mapped = event.xmap.window;
            }
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
            if (mapped && damage->drawable == mapped && paintMs < 0) paintMs = MsSince(start);
            XDamageSubtract(display, damage->damage, None, None);
        }
    }

    std::vector<double> stepMs;
    if (!exited && mapped && steps > 0) {
        StepTimer timer(display, damageEvent, mapped);
        timer.LearnIdle(1200);
        for (int i = 0; i < steps; ++i) {
            const double ms = timer.Step();
            if (ms >= 0) stepMs.push_back(ms);
        }
    }

    if (!exited) {
        kill(child, SIGTERM);
        for (int i = 0; i < 200 && !exited; ++i) {
            if (wait4(child, &status, WNOHANG, &usage) == child)
                exited = true;
            else
                usleep(10000);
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
    std::printf("map_ms=%.3f paint_ms=%.3f maxrss_kib=%ld windows=%d", mapMs, paintMs, usage.ru_maxrss, windows);
    if (steps > 0) std::printf(" step_ms=%.3f steps=%zu", Median(stepMs), stepMs.size());
    std::printf("\n");
    return steps > 0 && stepMs.size() != static_cast<std::size_t>(steps) ? 1 : 0;
}
