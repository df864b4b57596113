// The error box of a refused entry, with the program's own window on the X
// display in $DISPLAY (a bare Xvfb, as for start-up). Wall-clock time: the
// display's part in showing a window is part of what the user waits for.
// - BoxShown: from the click on Button1 to the box shown, that is mapped,
//   exposed and painted, for entries of 10 to 1,000,000 sevens, and for a
//   million characters in half a million lines;
// - BoxStall: once the box is shown, the longest time its event loop is away
//   while the user reads: for 1.5 s, with Page Down, the wheel, Ctrl+End and
//   Ctrl+Home on the message, each with the paint it brings, and whatever the
//   box does on its own in between.
#include "table.h"

#include "app/application.h"
#include "app/errorbox.h"
#include "ui/unit1.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<Unit1::TForm1> form;

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Clicks Button1 with the entry in Edit1, which must be refused (7777777777
// is out of range, and so is every longer run of sevens). Once the box is up,
// in its own loop: waits for the display to expose it, has it painted if it
// was not yet, notes the time, lets `up` run, and answers OK. Returns the
// seconds from the click to the box shown, or NaN when no box was shown.
double ShowBox(std::function<void(TErrorBox *)> up = {})
{
    double shown = NAN;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const double deadline = Seconds() + 10;
        while (!(box->windowHandle() && box->windowHandle()->isExposed()) && Seconds() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (box->windowHandle()->isExposed()) {
            box->repaint();
            shown = Seconds();
            if (up)
                up(box);
        }
        box->accept();
    });
    const double begin = Seconds();
    form->Button1->click();
    QCoreApplication::processEvents();
    return Application->Terminated() ? NAN : shown - begin;
}

void BoxShown(benchmark::State &state, const QString &entry)
{
    form->Edit1->setText(entry);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const double seconds = ShowBox();
        if (!std::isfinite(seconds)) {
            state.SkipWithError("no error box shown");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// The longest gap between two turns of the box's event loop while the user
// reads the message; the input comes as the window system would deliver it,
// one step every 100 ms.
double LongestStall(TErrorBox *box)
{
    TMessageView *view = box->MessageView();
    const auto key = [view](int key, Qt::KeyboardModifiers modifiers) {
        return [view, key, modifiers] {
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, modifiers));
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
        };
    };
    const auto wheel = [view] {
        const QPoint at = view->viewport()->rect().center();
        QCoreApplication::postEvent(view->viewport(),
                                    new QWheelEvent(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
    };
    const std::function<void()> steps[] = {
        key(Qt::Key_PageDown, Qt::NoModifier),
        key(Qt::Key_PageDown, Qt::NoModifier),
        key(Qt::Key_PageDown, Qt::NoModifier),
        wheel,
        wheel,
        wheel,
        key(Qt::Key_End, Qt::ControlModifier),
        key(Qt::Key_PageUp, Qt::NoModifier),
        key(Qt::Key_Home, Qt::ControlModifier),
        key(Qt::Key_PageDown, Qt::NoModifier),
    };

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turn; // times out at every turn of the loop
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    turn.start(0);
    int next = 0;
    QTimer input;
    QObject::connect(&input, &QTimer::timeout, [&] {
        if (next < int(std::size(steps)))
            steps[next++]();
    });
    input.start(100);
    QEventLoop reading;
    QTimer::singleShot(1500, &reading, &QEventLoop::quit);
    reading.exec();
    return next == int(std::size(steps)) ? double(longest) * 1e-9 : NAN;
}

void BoxStall(benchmark::State &state)
{
    form->Edit1->setText(QString(qsizetype(state.range(0)), u'7'));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        double stall = NAN;
        const double shown = ShowBox([&stall](TErrorBox *box) { stall = LongestStall(box); });
        if (!std::isfinite(shown) || !std::isfinite(stall)) {
            state.SkipWithError("no error box shown, or not read");
            break;
        }
        state.SetIterationTime(stall);
    }
}

double Minimum(const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); }
double Maximum(const std::vector<double> &values) { return *std::max_element(values.begin(), values.end()); }

void BoxShownSevens(benchmark::State &state) { BoxShown(state, QString(qsizetype(state.range(0)), u'7')); }
// Lines of one digit: a million characters again, in half a million lines.
void BoxShownLines(benchmark::State &state) { BoxShown(state, QStringLiteral("1\n").repeated(state.range(0))); }

BENCHMARK(BoxShownSevens)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->ComputeStatistics("min", Minimum)
    ->ComputeStatistics("max", Maximum);
BENCHMARK(BoxShownLines)
    ->Arg(500000)
    ->UseManualTime()
    ->ComputeStatistics("min", Minimum)
    ->ComputeStatistics("max", Maximum);
BENCHMARK(BoxStall)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->ComputeStatistics("min", Minimum)
    ->ComputeStatistics("max", Maximum);

// The table's rows, from the medians the collector holds.
void PrintRows(const bench::Collector &collector)
{
    const auto ms = [&](const char *name) { return collector.Ns(std::string(name) + "/manual_time") / 1e6; };
    const double shortBox = ms("BoxShownSevens/10");
    bench::PrintRow("Error box shown, entry of 1,000 characters", ms("BoxShownSevens/1000"), shortBox, "ms", 3);
    bench::PrintRow("Error box shown, entry of 100,000 characters", ms("BoxShownSevens/100000"), shortBox, "ms", 3);
    bench::PrintRow("Error box shown, entry of 1,000,000 characters", ms("BoxShownSevens/1000000"), shortBox, "ms", 3);
    bench::PrintRow("Error box shown, entry of 500,000 short lines", ms("BoxShownLines/500000"), shortBox, "ms", 3);
    // Against the longest stall allowed, 50 ms.
    bench::PrintRow("Longest stall, 1,000,000 characters, box up", ms("BoxStall/1000000/iterations:1"), 50, "ms", 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (bench::ListRows(argc, argv)) {
        PrintRows(bench::Collector());
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    TApplication application(argc, argv);
    Application->Initialize();
    form = std::make_unique<Unit1::TForm1>();
    form->show();
    QCoreApplication::processEvents();

    bench::Collector collector;
    bench::RunRepeated(argc, argv, collector, 9, false, 0.2);
    PrintRows(collector);
    form.reset();
    return bench::ExitCode();
}
