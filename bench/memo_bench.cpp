// Appending to a memo of the real window, on Qt's offscreen platform: the
// longest click (32 lines) against the same lines appended with Qt's own
// QPlainTextEdit::appendPlainText to a memo of the same size, and, for
// context, the cost of one Append and of the click as the memo grows.
#include "table.h"

#include "app/application.h"
#include "convert/convert.h"
#include "ui/unit1.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>

namespace {

std::unique_ptr<Unit1::TForm1> form;

// The left memo, 240 pixels wide: every figure is taken with its wrapping.
TMemo &Memo() { return *form->z_dec_do_bin_citaj_zdola_hore; }

// The reference: a bare QPlainTextEdit as Qt makes it, of the left memo's size
// and place in a window of the form's size, without scroll bars like the
// memo, so that its lines wrap at the same width.
std::unique_ptr<QWidget> referenceWindow;
QPlainTextEdit *reference = nullptr;

void MakeReference()
{
    referenceWindow = std::make_unique<QWidget>();
    referenceWindow->resize(form->size());
    reference = new QPlainTextEdit(referenceWindow.get());
    reference->setGeometry(Memo().geometry());
    reference->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reference->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    referenceWindow->show();
}

// The lines of a click with the entry -2147483648, as Button1Click makes them:
// thirty-one remainders 0, then -1.
QStringList WorstClickLines()
{
    QStringList lines;
    for (std::int32_t n = INT32_MIN; n != 0; n /= 2)
        lines << QString::number(n % 2);
    return lines;
}

// CPU time of this thread: what the work costs, not how often the shared
// machine let it run.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Gives `memo` exactly `lines` lines ("0", "1", ... as the exercises write
// them), each ending in a line break. Filling is not what is measured, so it
// goes in one insertion; the lines are the same as appended ones. The memo
// filled before is emptied, so that only one holds a million lines at a time.
void Fill(QPlainTextEdit &memo, int lines)
{
    static QPlainTextEdit *filledMemo = nullptr;
    static int filled = -1;
    if (filledMemo == &memo && filled == lines)
        return;
    if (filledMemo && filledMemo != &memo)
        filledMemo->clear();
    QString text;
    for (int k = 0; k < lines; ++k)
        text += QString::number(k % 1000) + u'\n';
    memo.setPlainText(text);
    QCoreApplication::processEvents();
    filledMemo = &memo;
    filled = lines;
}

void Fill(int lines) { Fill(Memo(), lines); }

// Removes everything after `position` again, untimed, so that the memo keeps
// its size however many iterations run.
void CutBackTo(int position, QPlainTextEdit &memo = Memo())
{
    QTextDocument *document = memo.document();
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    document->setUndoRedoEnabled(false);
    cursor.removeSelectedText();
    document->setUndoRedoEnabled(true);
    QCoreApplication::processEvents();
}

// What an append leaves for the event loop to finish (bringing the caret into
// view) belongs to its cost; the repaint, which Qt coalesces and does at low
// priority, is the toolkit's and is left to the untimed part.
void FollowUp() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

int EndPosition(QPlainTextEdit &memo = Memo()) { return memo.document()->characterCount() - 1; }

void Append(benchmark::State &state)
{
    Fill(int(state.range(0)));
    const int start = EndPosition();
    int pending = 0;
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        Memo().Lines->Append("1");
        FollowUp();
        state.SetIterationTime(ThreadSeconds() - begin);
        if (++pending == 32) {
            CutBackTo(start);
            pending = 0;
        }
    }
    CutBackTo(start);
}

// Entry -2147483648 in the left column: 32 lines, the most one click appends.
void WorstClick(benchmark::State &state)
{
    Fill(int(state.range(0)));
    form->Edit1->setText(QStringLiteral("-2147483648"));
    const int start = EndPosition();
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        form->Button1->click();
        FollowUp();
        state.SetIterationTime(ThreadSeconds() - begin);
        CutBackTo(start);
    }
}

// The same 32 lines appended to the reference with appendPlainText, timed in
// the same way.
void QtAppendPlainText(benchmark::State &state)
{
    Fill(*reference, int(state.range(0)));
    const QStringList lines = WorstClickLines();
    const int start = EndPosition(*reference);
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        for (const QString &line : lines)
            reference->appendPlainText(line);
        FollowUp();
        state.SetIterationTime(ThreadSeconds() - begin);
        CutBackTo(start, *reference);
    }
}

BENCHMARK(Append)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime();
BENCHMARK(WorstClick)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(1000000)->UseManualTime();
BENCHMARK(QtAppendPlainText)->Arg(10)->Arg(1000000)->UseManualTime();

// The table's rows, from the medians the collector holds.
void PrintRows(const bench::Collector &collector)
{
    const auto us = [&](const char *name) { return collector.Ns(std::string(name) + "/manual_time") / 1000; };
    bench::PrintRow("Click on 10 lines vs appendPlainText", us("WorstClick/10"), us("QtAppendPlainText/10"), "us", 1.0);
    bench::PrintRow("Click on 1,000,000 lines vs appendPlainText", us("WorstClick/1000000"),
                    us("QtAppendPlainText/1000000"), "us", 1.0);
    // The program against itself on a small memo: how the cost grows as the
    // memo fills, shown without a goal.
    const double context = std::nan("");
    bench::PrintRow("Append on a memo of 1,000 lines", us("Append/1000"), us("Append/10"), "us", context);
    bench::PrintRow("Append on a memo of 100,000 lines", us("Append/100000"), us("Append/10"), "us", context);
    bench::PrintRow("Append on a memo of 1,000,000 lines", us("Append/1000000"), us("Append/10"), "us", context);
    bench::PrintRow("Click, 32 lines, on a memo of 1,000,000 lines", us("WorstClick/1000000"), us("WorstClick/1"), "us",
                    context);
}

} // namespace

int main(int argc, char **argv)
{
    if (bench::ListRows(argc, argv)) {
        PrintRows(bench::Collector());
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    form = std::make_unique<Unit1::TForm1>();
    form->show();
    MakeReference();
    QCoreApplication::processEvents();

    bench::Collector collector;
    // Each size is filled once and kept while its repetitions run.
    bench::RunRepeated(argc, argv, collector, 5, false);
    PrintRows(collector);
    referenceWindow.reset();
    form.reset();
    return bench::ExitCode();
}
