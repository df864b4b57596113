// Resident memory after 1,000,000 lines appended to the left memo of the real
// window, against a bare QPlainTextEdit of the same size with its undo
// history switched off, filled with the same lines. Each side runs in a
// process of its own (this program started again with "program" or "bare"),
// on Qt's offscreen platform.
#include "table.h"

#include "app/application.h"
#include "convert/convert.h"
#include "ui/unit1.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;
// Lines come in clicks of up to 32, with the event loop running in between.
constexpr int kLinesPerClick = 32;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

int Program(int argc, char **argv)
{
    TApplication application(argc, argv);
    Application->Initialize();
    auto form = std::make_unique<Unit1::TForm1>();
    form->show();
    TMemo &memo = *form->z_dec_do_bin_citaj_zdola_hore;
    for (int k = 0; k < kLines; ++k) {
        memo.Lines->Append(IntToStr(k));
        if (k % kLinesPerClick == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::printf("%ld\n", ResidentKiB());
    return 0;
}

int Bare(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(713, 459);
    QPlainTextEdit memo(&window);
    memo.setGeometry(16, 72, 240, 376);
    memo.document()->setUndoRedoEnabled(false);
    window.show();
    // Each line goes in at the end as the program's do (appendPlainText would
    // give the same document, but scrolls after every line and takes minutes).
    QTextCursor end(memo.document());
    end.movePosition(QTextCursor::End);
    for (int k = 0; k < kLines; ++k) {
        end.insertText(QString::fromStdString(IntToStr(k)) + u'\n');
        if (k % kLinesPerClick == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::printf("%ld\n", ResidentKiB());
    return 0;
}

// Runs this program with `mode` and reads back the figure it prints; NaN
// when it printed none or did not end well.
double Measure(const char *self, const char *mode)
{
    const std::string command = std::string("'") + self + "' " + mode;
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return std::nan("");
    double kib = 0;
    const bool read = std::fscanf(child, "%lf", &kib) == 1;
    const int status = pclose(child);
    if (!read || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), read ? "failed" : "printed no figure");
        return std::nan("");
    }
    return kib;
}

// The table's row, from the medians of the runs' figures in KiB.
void PrintRows(double program, double bare)
{
    bench::PrintRow("Resident memory after 1,000,000 lines", program / 1024, bare / 1024, "MiB", 1.1);
}

} // namespace

int main(int argc, char **argv)
{
    if (bench::ListRows(argc, argv)) {
        PrintRows(std::nan(""), std::nan(""));
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "program")
        return Program(argc, argv);
    if (mode == "bare")
        return Bare(argc, argv);

    // Alternating runs, so that the machine's state weighs on both alike.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> program, bare;
    for (int run = 0; run < runs; ++run) {
        program.push_back(Measure(argv[0], "program"));
        bare.push_back(Measure(argv[0], "bare"));
    }
    // A run that failed leaves the figure unmeasured.
    const auto median = [](std::vector<double> v) {
        if (std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); }))
            return std::nan("");
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    PrintRows(median(program), median(bare));
    return bench::ExitCode();
}
