// Where a screen reader is told an entry's characters stand, on Qt's
// offscreen platform, asked through the entry's accessibility interface as
// the bus asks it: the characters in sight, one at a time, as flat review
// asks for them, against the same on an entry of two characters; and, for
// context, a whole text at once, as the bus answers a question about the
// extents of a range (a rectangle for each character in it).
#include "accessible_form.h"

#include <QAccessibleTextInterface>
#include <QLineEdit>

#include <cmath>

namespace {

using bench::ThreadSeconds;

// Edit1 holding `length` digits, the caret at the end (where a paste leaves
// it, the entry scrolled there), laid out and painted as on the screen.
QAccessibleTextInterface *Entry(int length)
{
    static int filled = -1;
    QLineEdit *edit = bench::Form()->Edit1;
    if (filled != length) {
        edit->setText(QStringLiteral("1234567890").repeated(length / 10 + 1).left(length));
        edit->end(false);
        edit->repaint();
        filled = length;
    }
    return QAccessible::queryAccessibleInterface(edit)->textInterface();
}

// The offsets of the characters in sight: those the entry places between its
// left and right edges (found untimed, from where the entry puts its caret).
std::pair<int, int> InSight()
{
    QLineEdit *edit = bench::Form()->Edit1;
    const int left = edit->cursorPositionAt(QPoint(0, edit->height() / 2));
    const int right = edit->cursorPositionAt(QPoint(edit->width() - 1, edit->height() / 2));
    return {std::min(left, right), std::max(left, right)};
}

// Per character in sight.
void VisibleExtents(benchmark::State &state)
{
    QAccessibleTextInterface *text = Entry(int(state.range(0)));
    const auto [first, last] = InSight();
    int count = 0;
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        for (int offset = first; offset < last; ++offset)
            benchmark::DoNotOptimize(text->characterRect(offset));
        state.SetIterationTime((ThreadSeconds() - begin) / std::max(1, last - first));
        count = last - first;
    }
    state.counters["characters"] = count;
}

// Every character of the text, the way the bus answers for a range.
void WholeExtents(benchmark::State &state)
{
    QAccessibleTextInterface *text = Entry(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(bench::WholeTextExtents(text));
}

BENCHMARK(VisibleExtents)->Arg(2)->Arg(40000)->Arg(1000000)->UseManualTime();
BENCHMARK(WholeExtents)->Arg(2)->Arg(40000)->Arg(1000000)->UseManualTime();

void PrintRows(const bench::Collector &collector)
{
    const auto ns = [&](const char *name) { return collector.Ns(std::string(name) + "/manual_time"); };
    bench::PrintRow("Extents in sight, 40,000-char entry vs 2 chars", ns("VisibleExtents/40000"),
                    ns("VisibleExtents/2"), "ns", 2.0);
    bench::PrintRow("Extents in sight, 1,000,000-char entry vs 2", ns("VisibleExtents/1000000"), ns("VisibleExtents/2"),
                    "ns", 2.0);
    const double context = std::nan("");
    bench::PrintRow("Extents of a whole 40,000-char entry", ns("WholeExtents/40000") / 1e6, ns("WholeExtents/2") / 1e6,
                    "ms", context);
    bench::PrintRow("Extents of a whole 1,000,000-char entry", ns("WholeExtents/1000000") / 1e6,
                    ns("WholeExtents/2") / 1e6, "ms", context);
}

} // namespace

int main(int argc, char **argv) { return bench::RunOnForm(argc, argv, PrintRows); }
