// Start-up of a program against a reference program, on the X display in
// $DISPLAY (with no window manager, as on a bare Xvfb):
//   startup RUNS PROGRAM REFERENCE [CONTEXT]
// Each run starts the program and times it from exec to the moment its first
// top-level window is mapped; it then lets it paint for a moment and ends it,
// and takes its peak resident memory from the kernel. Runs of the programs
// alternate; the table shows medians, against the reference with its goal and
// against the context program, if given, for information. For PROGRAM it also
// times exec to the moment its window's icon (_NET_WM_ICON) holds its largest
// image, of 256 pixels, which it must within the moment it is given.
#include "table.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The largest image of the program's icon.
constexpr unsigned long kLargestIcon = 256;

struct Run
{
    double milliseconds = 0;
    double iconMilliseconds = 0;
    double peakMiB = 0;
};

// Waits until `done` says an event ends the wait, or the deadline passes;
// returns whether it ended.
template <class Done>
bool WaitFor(Display *display, std::chrono::steady_clock::time_point deadline, Done done)
{
    const int fd = ConnectionNumber(display);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (done(event))
                return true;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval tick{0, 10000};
        select(fd + 1, &readable, nullptr, nullptr, &tick);
    }
    return false;
}

// Whether the window's _NET_WM_ICON holds an image `size` pixels wide. The
// property is a list of images, each its width, its height and its pixels.
bool HasIcon(Display *display, Window window, Atom wmIcon, unsigned long size)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, wmIcon, 0, 1 << 22, False, AnyPropertyType, &type, &format, &items, &after,
                       &data);
    bool found = false;
    if (data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long at = 0; at + 1 < items && !found; at += 2 + values[at] * values[at + 1])
            found = values[at] == size;
    }
    if (data)
        XFree(data);
    return found;
}

double Since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// Ends the measurement, as failed, and the program with it.
[[noreturn]] void Abandon(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::exit(1);
}

Run Start(Display *display, const char *program, bool icon)
{
    XSync(display, True); // forget anything that came before this run
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    Run run;
    Window window = None;
    if (WaitFor(display, begin + std::chrono::seconds(20), [&](const XEvent &event) {
            if (event.type != MapNotify || event.xmap.event != DefaultRootWindow(display))
                return false;
            window = event.xmap.window;
            return true;
        })) {
        run.milliseconds = Since(begin);
    } else {
        std::fprintf(stderr, "%s mapped no window\n", program);
        Abandon(child);
    }
    // The icon's largest image may come after the window is mapped: watched
    // from here on, and looked for in case it came before.
    const auto shown = std::chrono::steady_clock::now();
    if (icon) {
        const Atom wmIcon = XInternAtom(display, "_NET_WM_ICON", False);
        XSelectInput(display, window, PropertyChangeMask);
        if (HasIcon(display, window, wmIcon, kLargestIcon) ||
            WaitFor(display, shown + std::chrono::milliseconds(300), [&](const XEvent &event) {
                return event.type == PropertyNotify && event.xproperty.window == window &&
                       event.xproperty.atom == wmIcon && HasIcon(display, window, wmIcon, kLargestIcon);
            })) {
            run.iconMilliseconds = Since(begin);
        } else {
            std::fprintf(stderr, "%s had no icon of %lu pixels 300 ms after its window was mapped\n", program,
                         kLargestIcon);
            Abandon(child);
        }
    }
    // The first paint (fonts, glyphs) is part of showing the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300) - (std::chrono::steady_clock::now() - shown));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
    run.peakMiB = double(usage.ru_maxrss) / 1024;
    return run;
}

// NaN for no values: a figure that was not measured.
double Median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The table's rows, from the runs of each program (the program, the
// reference and, if given, the context program) and the program's icon times.
void PrintRows(const std::vector<std::vector<double>> &time, const std::vector<std::vector<double>> &peak,
               const std::vector<double> &icon)
{
    bench::PrintRow("Start-up, exec to window mapped", Median(time[0]), Median(time[1]), "ms", 1.1);
    bench::PrintRow("Start-up, peak resident memory", Median(peak[0]), Median(peak[1]), "MiB", 1.1);
    const double context = std::nan("");
    // When the window holds the program's icon in its largest size, against
    // the moment the reference's window (which has no icon of its own) is
    // mapped.
    bench::PrintRow("Start-up, exec to icon of 256 pixels", Median(icon), Median(time[1]), "ms", context);
    if (time.size() > 2) {
        bench::PrintRow("Start-up time against a bare window", Median(time[0]), Median(time[2]), "ms", context);
        bench::PrintRow("Start-up memory against a bare window", Median(peak[0]), Median(peak[2]), "MiB", context);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool listing = bench::ListRows(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM REFERENCE [CONTEXT] [--rows]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const int programs = argc - 2;
    std::vector<std::vector<double>> time(programs), peak(programs);
    std::vector<double> icon;
    if (listing) {
        PrintRows(time, peak, icon);
        return 0;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < programs; ++side) {
            const Run result = Start(display, argv[2 + side], side == 0);
            time[side].push_back(result.milliseconds);
            peak[side].push_back(result.peakMiB);
            if (side == 0)
                icon.push_back(result.iconMilliseconds);
        }
    }
    XCloseDisplay(display);
    PrintRows(time, peak, icon);
    return bench::ExitCode();
}
