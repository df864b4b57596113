// Start-up of a program against a reference program, on the X display in
// $DISPLAY (with no window manager, as on a bare Xvfb):
//   startup RUNS PROGRAM REFERENCE [CONTEXT]
// Each run starts the program and times it from exec to the moment its first
// top-level window is mapped; it then lets it paint for a moment and ends it,
// and takes its peak resident memory from the kernel. Runs of the programs
// alternate; the table shows medians, against the reference with its goal and
// against the context program, if given, for information.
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

struct Run
{
    double milliseconds = 0;
    double peakMiB = 0;
};

// True once a window is mapped on the root within timeout.
bool WaitForMap(Display *display, std::chrono::steady_clock::time_point deadline)
{
    const int fd = ConnectionNumber(display);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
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

Run Start(Display *display, const char *program)
{
    XSync(display, True); // forget anything that came before this run
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    Run run;
    if (WaitForMap(display, begin + std::chrono::seconds(20))) {
        run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    } else {
        std::fprintf(stderr, "%s mapped no window\n", program);
        std::exit(1);
    }
    // The first paint (fonts, glyphs) is part of showing the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakMiB = double(usage.ru_maxrss) / 1024;
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM REFERENCE [CONTEXT]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const int programs = argc - 2;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<std::vector<double>> time(programs), peak(programs);
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < programs; ++side) {
            const Run result = Start(display, argv[2 + side]);
            time[side].push_back(result.milliseconds);
            peak[side].push_back(result.peakMiB);
        }
    }
    XCloseDisplay(display);
    bench::PrintRow("Start-up, exec to window mapped", Median(time[0]), Median(time[1]), "ms", 1.1);
    bench::PrintRow("Start-up, peak resident memory", Median(peak[0]), Median(peak[1]), "MiB", 1.1);
    if (programs > 2) {
        const double context = std::nan("");
        bench::PrintRow("Start-up time against a bare window", Median(time[0]), Median(time[2]), "ms", context);
        bench::PrintRow("Start-up memory against a bare window", Median(peak[0]), Median(peak[2]), "MiB", context);
    }
    return bench::ExitCode();
}
