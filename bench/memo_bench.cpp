// Appending to a memo of the real window, on Qt's offscreen platform: the cost
// of one Append as the memo grows, and of the longest click (32 lines).
#include "table.h"

#include "app/application.h"
#include "convert/convert.h"
#include "ui/unit1.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <ctime>
#include <memory>

namespace {

std::unique_ptr<Unit1::TForm1> form;

// The left memo, 240 pixels wide: every figure is taken with its wrapping.
TMemo &Memo() { return *form->z_dec_do_bin_citaj_zdola_hore; }

// CPU time of this thread: what the work costs, not how often the shared
// machine let it run.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Gives the memo exactly `lines` lines ("0", "1", ... as the exercises write
// them), each ending in a line break. Filling is not what is measured, so it
// goes in one insertion; the lines are the same as appended ones.
void Fill(int lines)
{
    static int filled = -1;
    if (filled == lines)
        return;
    QString text;
    for (int k = 0; k < lines; ++k)
        text += QString::number(k % 1000) + u'\n';
    Memo().setPlainText(text);
    QCoreApplication::processEvents();
    filled = lines;
}

// Removes everything after `position` again, untimed, so that the memo keeps
// its size however many iterations run.
void CutBackTo(int position)
{
    QTextDocument *document = Memo().document();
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

int EndPosition() { return Memo().document()->characterCount() - 1; }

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

BENCHMARK(Append)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime();
BENCHMARK(WorstClick)->Arg(1)->Arg(100)->Arg(1000)->Arg(1000000)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    form = std::make_unique<Unit1::TForm1>();
    form->show();
    QCoreApplication::processEvents();

    bench::Collector collector;
    // Each size is filled once and kept while its repetitions run.
    bench::RunRepeated(argc, argv, collector, 5, false);
    const auto us = [&](const char *name) { return collector.Ns(std::string(name) + "/manual_time") / 1000; };
    bench::PrintRow("Append on a memo of 1,000 lines", us("Append/1000"), us("Append/10"), "us", 1.5);
    bench::PrintRow("Append on a memo of 100,000 lines", us("Append/100000"), us("Append/10"), "us", 1.5);
    bench::PrintRow("Append on a memo of 1,000,000 lines", us("Append/1000000"), us("Append/10"), "us", 1.5);
    bench::PrintRow("Click, 32 lines, on a memo of 1,000,000 lines", us("WorstClick/1000000"), us("WorstClick/1"),
                    "us", 1.5);
    form.reset();
    return bench::ExitCode();
}
