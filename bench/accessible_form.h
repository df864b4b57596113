// What the benchmarks of the accessibility answers share: the program's window
// on Qt's offscreen platform, with the interfaces a screen reader would be
// given, and the processor time of the thread that asks.
#pragma once

#include "table.h"

#include "app/application.h"
#include "ui/unit1.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QCoreApplication>
#include <QRect>

#include <ctime>
#include <functional>
#include <memory>

namespace bench {

inline std::unique_ptr<Unit1::TForm1> &Form()
{
    static std::unique_ptr<Unit1::TForm1> form;
    return form;
}

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Where every character of TEXT stands, asked the way the bus answers a
// question about the extents of the whole text: the processor time it took.
inline double WholeTextExtents(QAccessibleTextInterface *text)
{
    const int length = text->characterCount();
    const double begin = ThreadSeconds();
    QRect all;
    for (int offset = 0; offset <= length; ++offset)
        all |= text->characterRect(offset);
    benchmark::DoNotOptimize(all);
    return ThreadSeconds() - begin;
}

// The main of such a benchmark: its rows, given --rows; otherwise the window
// shown, every benchmark run 5 times, and the rows printed.
inline int RunOnForm(int argc, char **argv, const std::function<void(const Collector &)> &printRows)
{
    if (ListRows(argc, argv)) {
        printRows(Collector());
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    TApplication application(argc, argv);
    Application->Initialize();
    Form() = std::make_unique<Unit1::TForm1>();
    Form()->show();
    QCoreApplication::processEvents();

    Collector collector;
    RunRepeated(argc, argv, collector, 5, false);
    printRows(collector);
    Form().reset();
    return ExitCode();
}

} // namespace bench
