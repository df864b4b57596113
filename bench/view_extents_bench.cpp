// Where a screen reader is told the characters of a memo and of the error
// box's message stand, on Qt's offscreen platform, asked through their
// accessibility interfaces as the bus asks: the characters in sight, one at a
// time, as flat review asks for them, against the same in a text of two
// characters; and, for context, a whole text at once, as the bus answers a
// question about the extents of a range.
#include "accessible_form.h"

#include "app/errorbox.h"
#include "app/messageview.h"

#include <QAccessibleTextInterface>
#include <QPlainTextEdit>

#include <cmath>
#include <map>
#include <string>

namespace {

using bench::ThreadSeconds;

// LENGTH digits: in one paragraph up to 40,000 (Qt lays a paragraph out whole,
// at a cost that grows with its square), beyond that in lines of 80 as a
// long paste would bring them.
QString Digits(int length)
{
    const QString digits = QStringLiteral("1234567890").repeated(length / 10 + 1).left(length);
    if (length <= 40000)
        return digits;
    QString lines;
    for (int at = 0; at < length; at += 80) {
        lines += digits.mid(at, 80);
        if (at + 80 < length)
            lines += u'\n';
    }
    return lines;
}

// The left memo holding a text of `length` characters, scrolled to its end
// (where a paste leaves it), laid out and painted as on the screen.
QPlainTextEdit *Memo(int length)
{
    static int filled = -1;
    QPlainTextEdit *memo = bench::Form()->z_dec_do_bin_citaj_zdola_hore;
    if (filled != length) {
        memo->setPlainText(Digits(length));
        memo->moveCursor(QTextCursor::End);
        memo->repaint();
        filled = length;
    }
    return memo;
}

// The message view of an error box of `length` characters, shown.
QPlainTextEdit *Message(int length)
{
    static std::map<int, std::unique_ptr<TErrorBox>> boxes;
    std::unique_ptr<TErrorBox> &box = boxes[length];
    if (!box) {
        box = std::make_unique<TErrorBox>(QStringLiteral("cisla"), Digits(length), QStringLiteral("OK"), nullptr);
        box->show();
        box->MessageView()->repaint();
    }
    return box->MessageView();
}

QAccessibleTextInterface *TextOf(QPlainTextEdit *view)
{
    return QAccessible::queryAccessibleInterface(view)->textInterface();
}

// The offsets from the first character in sight to the last (found untimed,
// from the view's own hit test).
std::pair<int, int> InSight(QPlainTextEdit *view)
{
    const QWidget *port = view->viewport();
    int first = view->cursorForPosition(QPoint(0, 0)).position();
    int last = view->cursorForPosition(QPoint(port->width() - 1, port->height() - 1)).position();
    if (auto *message = qobject_cast<TMessageView *>(view)) {
        first = int(message->Offset(first));
        last = int(message->Offset(last));
    }
    return {first, last};
}

QPlainTextEdit *View(const benchmark::State &state)
{
    return state.range(0) == 0 ? Memo(int(state.range(1))) : Message(int(state.range(1)));
}

// How many characters each view had in sight, by the benchmark's name.
std::map<std::string, int> inSight;

// The characters in sight, each once (per character in the table).
void VisibleExtents(benchmark::State &state)
{
    QPlainTextEdit *view = View(state);
    QAccessibleTextInterface *text = TextOf(view);
    const auto [first, last] = InSight(view);
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        for (int offset = first; offset <= last; ++offset)
            benchmark::DoNotOptimize(text->characterRect(offset));
        state.SetIterationTime(ThreadSeconds() - begin);
        // The next round finds the lines in sight again, as after a scroll.
        view->viewport()->update();
        QCoreApplication::processEvents();
    }
    state.counters["characters"] = last - first + 1;
    inSight["VisibleExtents/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1))] =
        last - first + 1;
}

// Every character of the text, the way the bus answers for a range.
void WholeExtents(benchmark::State &state)
{
    QPlainTextEdit *view = View(state);
    QAccessibleTextInterface *text = TextOf(view);
    for (auto _ : state) {
        state.SetIterationTime(bench::WholeTextExtents(text));
        view->viewport()->update();
        QCoreApplication::processEvents();
    }
}

// {0: the memo, 1: the message} x length
void Sizes(benchmark::internal::Benchmark *benchmark)
{
    for (const int view : {0, 1}) {
        for (const int length : {2, 40000, 1000000})
            benchmark->Args({view, length});
    }
}
BENCHMARK(VisibleExtents)->Apply(Sizes)->UseManualTime();
BENCHMARK(WholeExtents)->Apply(Sizes)->UseManualTime();

void PrintRows(const bench::Collector &collector)
{
    const auto ns = [&](const char *name) { return collector.Ns(std::string(name) + "/manual_time"); };
    const auto perCharacter = [&](const char *name) {
        const auto count = inSight.find(name);
        return count == inSight.end() ? std::nan("") : ns(name) / count->second;
    };
    bench::PrintRow("Extents in sight, 40,000-char memo vs 2 chars", perCharacter("VisibleExtents/0/40000"),
                    perCharacter("VisibleExtents/0/2"), "ns", 2.0);
    bench::PrintRow("Extents in sight, 1,000,000-char memo vs 2", perCharacter("VisibleExtents/0/1000000"),
                    perCharacter("VisibleExtents/0/2"), "ns", 2.0);
    bench::PrintRow("Extents in sight, 40,000-char message vs 2", perCharacter("VisibleExtents/1/40000"),
                    perCharacter("VisibleExtents/1/2"), "ns", 2.0);
    bench::PrintRow("Extents in sight, 1,000,000-char message vs 2", perCharacter("VisibleExtents/1/1000000"),
                    perCharacter("VisibleExtents/1/2"), "ns", 2.0);
    const double context = std::nan("");
    bench::PrintRow("Extents of a whole 40,000-char memo", ns("WholeExtents/0/40000") / 1e6,
                    ns("WholeExtents/0/2") / 1e6, "ms", context);
    bench::PrintRow("Extents of a whole 1,000,000-char memo", ns("WholeExtents/0/1000000") / 1e6,
                    ns("WholeExtents/0/2") / 1e6, "ms", context);
    bench::PrintRow("Extents of a whole 40,000-char message", ns("WholeExtents/1/40000") / 1e6,
                    ns("WholeExtents/1/2") / 1e6, "ms", context);
    bench::PrintRow("Extents of a whole 1,000,000-char message", ns("WholeExtents/1/1000000") / 1e6,
                    ns("WholeExtents/1/2") / 1e6, "ms", context);
}

} // namespace

int main(int argc, char **argv) { return bench::RunOnForm(argc, argv, PrintRows); }
