// The error box of a refused entry, with the program's own window on the X
// display in $DISPLAY (a bare Xvfb, as for start-up): the time from the click
// on Button1 to the box shown, that is mapped, exposed and painted, for
// entries of 10 to 1,000,000 characters. Wall-clock time: the display's part
// in showing a window is part of what the user waits for.
#include "table.h"

#include "app/application.h"
#include "app/errorbox.h"
#include "ui/unit1.h"

#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<Unit1::TForm1> form;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sevens: 7777777777 is out of range, and every longer entry is refused too.
void BoxShown(benchmark::State &state)
{
    form->Edit1->setText(QString(qsizetype(state.range(0)), u'7'));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        double shown = 0;
        bool answered = false;
        // Runs in the box's own loop, once it is up: waits for the display to
        // expose the box, has it painted if it was not yet, and answers OK.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            const double deadline = Seconds() + 10;
            while (!(box->windowHandle() && box->windowHandle()->isExposed()) && Seconds() < deadline)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            if (!box->windowHandle()->isExposed())
                return;
            box->repaint();
            shown = Seconds();
            answered = true;
            box->accept();
        });
        const double begin = Seconds();
        form->Button1->click();
        if (!answered || Application->Terminated()) {
            state.SkipWithError("no error box shown");
            break;
        }
        state.SetIterationTime(shown - begin);
        QCoreApplication::processEvents();
    }
}

double Minimum(const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); }
double Maximum(const std::vector<double> &values) { return *std::max_element(values.begin(), values.end()); }

BENCHMARK(BoxShown)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->ComputeStatistics("min", Minimum)
    ->ComputeStatistics("max", Maximum);

} // namespace

int main(int argc, char **argv)
{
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
    const auto ms = [&](const char *name) { return collector.Ns(std::string(name) + "/manual_time") / 1e6; };
    bench::PrintRow("Error box shown, entry of 1,000 characters", ms("BoxShown/1000"), ms("BoxShown/10"), "ms", 2);
    bench::PrintRow("Error box shown, entry of 100,000 characters", ms("BoxShown/100000"), ms("BoxShown/10"), "ms",
                    2);
    bench::PrintRow("Error box shown, entry of 1,000,000 characters", ms("BoxShown/1000000"), ms("BoxShown/10"),
                    "ms", 2);
    form.reset();
    return bench::ExitCode();
}
