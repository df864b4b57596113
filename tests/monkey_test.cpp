// A monkey at the window: a seeded run of random user events on the offscreen
// platform, with the window's promises checked after every one of them.
//
//   monkey_test [--seed S] [--events N] [--verbose]
//
// Events: clicks on the three buttons, entry texts typed or pasted (numbers in
// every form, junk, blanks and tabs, very long and non-ASCII texts), typing,
// deleting and emptying in the memos, Tab, Space on whatever has the focus.
// Every error box is answered with OK.
//
// Checked: the program keeps running; a click that gets past the conversion
// appends exactly the lines the reference predicts for its entry, under exactly
// what its memo held; a refused click shows the box with the right message
// and appends nothing; no click touches another column or any entry; some
// click got through; in a run long enough, the heap does not grow steadily
// from one checkpoint to the next once the memos are emptied.
//
// Clicks are watched through the buttons' signals, so a click counts however
// it came about (mouse, or Space on a focused button). A failure prints the
// seed and the event count that replay it.
#include "app/application.h"
#include "app/errorbox.h"
#include "reference.h"
#include "ui/unit1.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's allocator, whose header GCC does not ship.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using Unit1::TForm1;

namespace {

// Bytes the program holds on the heap right now.
std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The memo's text exactly as held: toPlainText() would turn non-breaking
// spaces and line separators into blanks and line breaks.
QString MemoText(const QPlainTextEdit *memo)
{
    QString text;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block != memo->document()->begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}

class Monkey : public QObject
{
public:
    Monkey(TForm1 &form, std::uint64_t seed) : form_(form), random_(seed)
    {
        buttons_ = {form.Button1, form.Button2, form.Button3};
        edits_ = {form.Edit1, form.Edit3, form.Edit4};
        memos_ = {form.z_dec_do_bin_citaj_zdola_hore, form.z_bin_do_dec, form.scita_1_10_nasobkov_cisla};
        for (int column = 0; column < 3; ++column) {
            initialEntries_[column] = edits_[column]->text();
            // Connected after the form's own binding, so clicked() arrives here
            // once the handler has run.
            connect(buttons_[column], &QAbstractButton::pressed, this, [this] { Snapshot(); });
            connect(buttons_[column], &QAbstractButton::clicked, this, [this, column] { CheckClick(column); });
        }
        qApp->installEventFilter(this);
    }

    QString failure;
    long clicks = 0, refused = 0;

    // One random user event.
    void Step()
    {
        const unsigned roll = Below(100);
        if (roll < 25)
            ClickButton(Below(3));
        else if (roll < 40)
            TypeEntry(Below(3));
        else if (roll < 50)
            PasteEntry(Below(3));
        else if (roll < 55)
            EditKeys(edits_[Below(3)]);
        else if (roll < 67)
            TypeMemo(Below(3));
        else if (roll < 75)
            EditKeys(memos_[Below(3)]->viewport());
        else if (roll < 78)
            EmptyMemo(Below(3));
        else if (roll < 90)
            Key(Below(4) ? Qt::Key_Tab : Qt::Key_Backtab);
        else if (roll < 95)
            Key(Qt::Key_Space);
        else
            Key(Qt::Key_Return);
        // Deferred work (deleteLater, posted events) happens between user events.
        QCoreApplication::processEvents();
        if (Application->Terminated() || !form_.isVisible())
            Fail("the program stopped running");
    }

    // Empties the memos and entries as a user could, so that what is left on
    // the heap is what the program keeps, not what it was given to hold.
    void Tidy()
    {
        for (int column = 0; column < 3; ++column) {
            EmptyMemo(column);
            // Qt's text document never reclaims the text of a deletion that
            // was undoable once its undo history is dropped (as every append
            // drops it), so its buffer grows with all the text ever deleted
            // from the memo. That is the toolkit's, not the program's: clear()
            // starts the document afresh.
            memos_[column]->document()->clear();
            // setText also drops the entry's undo history, which grows with
            // every edit by the toolkit's design.
            edits_[column]->setText(initialEntries_[column]);
            ClickButton(column); // an append drops the memo's undo history
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    TForm1 &form_;
    std::mt19937_64 random_;
    std::array<QPushButton *, 3> buttons_;
    std::array<TEdit *, 3> edits_;
    std::array<TMemo *, 3> memos_;
    std::array<QString, 3> initialEntries_; // what the entries held when the window opened

    // What the window held when a button went down.
    std::array<QString, 3> memosBefore_, editsBefore_;
    bool pressed_ = false;
    QStringList boxes_; // texts of the boxes shown since

    unsigned Below(unsigned n) { return unsigned(random_() % n); }
    bool OneIn(unsigned n) { return Below(n) == 0; }

    void Fail(const QString &what)
    {
        if (failure.isEmpty())
            failure = what;
    }

    // Answers every error box with OK, once its modal loop runs.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<TErrorBox *>(watched)) {
                boxes_ << box->Text();
                QTimer::singleShot(0, box, [box] { box->Button(QDialogButtonBox::Ok)->click(); });
            }
        }
        return false;
    }

    void Snapshot()
    {
        for (int column = 0; column < 3; ++column) {
            memosBefore_[column] = MemoText(memos_[column]);
            editsBefore_[column] = edits_[column]->text();
        }
        boxes_.clear();
        pressed_ = true;
    }

    void CheckClick(int column)
    {
        if (!pressed_)
            return Fail("a click without a press");
        pressed_ = false;
        ++clicks;
        const std::string entry = editsBefore_[column].toStdString();
        const auto value = Reference::StrToInt(entry);

        QString expected = memosBefore_[column];
        if (value) {
            if (!boxes_.isEmpty())
                return Fail("a box for the accepted entry " + editsBefore_[column] + ": " + boxes_.join('|'));
            if (!expected.isEmpty() && !expected.endsWith(u'\n'))
                expected += u'\n';
            expected += QString::fromStdString(Reference::ExpectedLines(column + 1, *value));
        } else {
            ++refused;
            const QString message = QString::fromStdString(Reference::RefusalMessage(entry)) +
                                    ".\n\nPress OK to ignore and risk data corruption.\n"
                                    "Press Cancel to kill the program.";
            if (boxes_ != QStringList{message})
                return Fail("refused entry \"" + editsBefore_[column] + "\": boxes shown: " + boxes_.join('|'));
        }
        if (const QString memo = MemoText(memos_[column]); memo != expected) {
            return Fail(QStringLiteral("column %1, entry \"%2\": the memo held\n%3\nexpected\n%4")
                            .arg(column + 1)
                            .arg(editsBefore_[column], memo.right(400), expected.right(400)));
        }
        for (int other = 0; other < 3; ++other) {
            if (edits_[other]->text() != editsBefore_[other])
                return Fail(QStringLiteral("a click in column %1 changed entry %2").arg(column + 1).arg(other + 1));
            if (other != column && MemoText(memos_[other]) != memosBefore_[other])
                return Fail(QStringLiteral("a click in column %1 changed memo %2").arg(column + 1).arg(other + 1));
        }
    }

    // --- Texts -------------------------------------------------------------

    // A 32-bit value, often one near an edge.
    std::int32_t Value()
    {
        static constexpr std::int64_t edges[] = {0,          1,           -1,         2,          10,
                                                 2147483647, -2147483648, 214748364,  214748365,  39045157,
                                                 39045158,   1999999999,  1111111111, -1999999999};
        switch (Below(4)) {
        case 0:
            return std::int32_t(edges[Below(std::size(edges))] + std::int64_t(Below(3)) - 1);
        case 1:
            return std::int32_t(Below(2000)) - 1000;
        default:
            return std::int32_t(std::uint32_t(random_()));
        }
    }

    // A number in any of the forms the entry takes, sometimes with a flaw.
    std::string Number()
    {
        std::string text;
        for (unsigned n = Below(3) ? 0 : Below(4); n > 0; --n)
            text += OneIn(2) ? ' ' : '\t';
        const std::int32_t value = Value();
        const auto pattern = std::uint32_t(value);
        static constexpr const char *prefixes[] = {"$", "x", "X", "0x", "0X"};
        char digits[40];
        switch (Below(5)) {
        case 0:
            text += OneIn(2) ? "$" : prefixes[Below(5)];
            std::snprintf(digits, sizeof digits, OneIn(2) ? "%X" : "%x", pattern);
            break;
        case 1: {
            text += '%';
            std::string bits;
            for (std::uint32_t rest = pattern; bits.empty() || rest; rest >>= 1)
                bits.insert(bits.begin(), char('0' + (rest & 1)));
            std::snprintf(digits, sizeof digits, "%s", bits.c_str());
            break;
        }
        case 2:
            text += '&';
            std::snprintf(digits, sizeof digits, "%o", pattern);
            break;
        default:
            if (value >= 0 && OneIn(4))
                text += '+';
            std::snprintf(digits, sizeof digits, "%d", value);
            break;
        }
        if (OneIn(8))
            text += std::string(Below(5), '0');
        text += digits;
        if (OneIn(8)) // a flaw: a trailing blank, or one more digit
            text += OneIn(2) ? " " : "7";
        return text;
    }

    // Any text a user might put in an entry.
    QString EntryText(bool typed)
    {
        static const char *const alphabet = " \t+-$xX%&0123456789abcdefABCDEFgz.,e";
        static const char *const foreign[] = {"\u00e9", "\u00a0", "\u0661\u0662", "\uff11\uff12",
                                              "\u017e", "\u2028", "\U0001F600"};
        switch (Below(typed ? 5 : 7)) {
        case 0:
        case 1:
            return QString::fromStdString(Number());
        case 2: { // junk from the grammar's own characters
            std::string text;
            for (unsigned n = Below(10); n > 0; --n)
                text += alphabet[Below(std::strlen(alphabet))];
            return QString::fromStdString(text);
        }
        case 3: // non-ASCII, alone or around a number
            return QString::fromUtf8(foreign[Below(std::size(foreign))]) +
                   (OneIn(2) ? QString::fromStdString(Number()) : QString());
        case 4:
            return OneIn(2) ? QString() : QStringLiteral(" ");
        case 5: { // around the 255-character limit
            const unsigned length = 250 + Below(12);
            const QString number = QString::number(Below(1000));
            return QString(int(length) - int(number.size()), OneIn(2) ? u'0' : u' ') + number;
        }
        default: // very long
            return QString(int(1000 + Below(9000)), QChar(u'0' + Below(10)));
        }
    }

    QString MemoTypedText()
    {
        static const char16_t *const pieces[] = {u"abc",    u"1",      u"\n",     u"\n\n",   u"x y",
                                                 u"\u00e9", u"\u00a0", u"\u2028", u"\u0661", u"\t"};
        QString text;
        for (unsigned n = 1 + Below(4); n > 0; --n)
            text += QString::fromUtf16(pieces[Below(std::size(pieces))]);
        return text;
    }

    // --- Actions -----------------------------------------------------------

    // Keys go to whatever has the focus, as a keyboard's would.
    QWidget *Focus() { return QApplication::focusWidget() ? QApplication::focusWidget() : &form_; }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus(), key, modifiers);
    }

    void Type(const QString &text)
    {
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar c = text[at];
            if (c == u'\n')
                Key(Qt::Key_Return);
            else if (c == u'\t')
                Key(Qt::Key_Tab);
            else if (c.isHighSurrogate() && at + 1 < text.size())
                QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key_unknown, text.mid(at++, 2), Qt::NoModifier);
            else
                QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    void ClickAt(QWidget *widget)
    {
        const QPoint at(int(Below(std::max(1, widget->width()))), int(Below(std::max(1, widget->height()))));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }

    void ClickButton(int column) { QTest::mouseClick(buttons_[column], Qt::LeftButton); }

    void TypeEntry(int column)
    {
        ClickAt(edits_[column]);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(EntryText(true));
    }

    void PasteEntry(int column)
    {
        QGuiApplication::clipboard()->setText(EntryText(false));
        ClickAt(edits_[column]);
        if (OneIn(4)) // sometimes into the middle of what is there
            Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_V, Qt::ControlModifier);
    }

    void TypeMemo(int column)
    {
        ClickAt(memos_[column]->viewport());
        if (OneIn(2))
            Key(Qt::Key_End, Qt::ControlModifier);
        Type(MemoTypedText());
    }

    void EmptyMemo(int column)
    {
        ClickAt(memos_[column]->viewport());
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Delete);
    }

    // Deleting and moving about in an entry or a memo, after a click into it.
    void EditKeys(QWidget *control)
    {
        ClickAt(control);
        static constexpr Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
                                           Qt::Key_Left,      Qt::Key_Right,  Qt::Key_Up,   Qt::Key_Down};
        for (unsigned n = 1 + Below(5); n > 0; --n)
            Key(keys[Below(std::size(keys))], OneIn(5) ? Qt::ShiftModifier : Qt::NoModifier);
    }
};

QtMessageHandler defaultMessageHandler = nullptr;

// The offscreen platform says this for every box shown; thousands of them
// would bury anything worth reading.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
        defaultMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    std::uint64_t seed = std::random_device{}();
    long events = 8000;
    bool verbose = false;
    for (int at = 1; at < argc; ++at) {
        if (std::strcmp(argv[at], "--verbose") == 0) {
            verbose = true;
            continue;
        }
        if (at + 1 == argc)
            break;
        if (std::strcmp(argv[at], "--seed") == 0)
            seed = std::strtoull(argv[++at], nullptr, 10);
        else if (std::strcmp(argv[at], "--events") == 0)
            events = std::strtol(argv[++at], nullptr, 10);
    }
    // Printed first, so that even a crash leaves the seed behind.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("monkey: seed %llu, %ld events\n", static_cast<unsigned long long>(seed), events);
    std::fflush(stdout);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultMessageHandler = qInstallMessageHandler(QuietMessageHandler);
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::printf("FAIL: the window did not come up\n");
        return 1;
    }

    Monkey monkey(form, seed);
    // The heap is measured at checkpoints, the same ones whatever the number of
    // events so that a run replays exactly, each after the memos and entries
    // are emptied. The toolkit's caches fill during the first few thousand
    // events. Later the heap can still rise in one-time steps of 1 or 2 MB:
    // a line edit keeps one undo record per character typed, pasted or
    // deleted, and emptying its history keeps the list's room, which doubles
    // whenever more edits than ever come between two checkpoints (a paste of
    // thousands of characters, then its deletion). A leak grows at every
    // checkpoint instead: the check takes the median of the rises from one
    // checkpoint to the next over the second half of the run, which a few
    // one-time steps cannot move and steady growth always does.
    constexpr long checkpointEvery = 1000;
    constexpr long baselineAt = 5000;
    // Enough rises for a median that a few steps cannot move.
    constexpr long kFewestRises = 10;
    const long judgedFrom = std::max(baselineAt, (events / 2) / checkpointEvery * checkpointEvery);
    const bool heapJudged = (events - judgedFrom) / checkpointEvery >= kFewestRises;
    std::vector<std::size_t> heaps; // from judgedFrom on
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < events && monkey.failure.isEmpty(); ++done) {
        monkey.Step();
        if ((done + 1) % checkpointEvery == 0 && monkey.failure.isEmpty()) {
            monkey.Tidy();
            const std::size_t heap = HeapInUse();
            if (verbose)
                std::printf("monkey: after %ld events the heap holds %zu bytes\n", done + 1, heap);
            if (done + 1 >= judgedFrom)
                heaps.push_back(heap);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Steady growth per 1000 events beyond this, with the memos emptied, is a
    // leak: one lost allocation of a few bytes at every click of one button
    // comes to about 3 KB (a sound run rises by well under 1 KB).
    constexpr double kSteadyGrowthLimit = 2048;
    std::vector<double> rises;
    for (std::size_t k = 1; k < heaps.size(); ++k)
        rises.push_back(double(heaps[k]) - double(heaps[k - 1]));
    double medianRise = 0;
    if (!rises.empty()) {
        std::sort(rises.begin(), rises.end());
        medianRise = rises[rises.size() / 2];
    }
    if (monkey.failure.isEmpty() && heapJudged && medianRise > kSteadyGrowthLimit) {
        monkey.failure = QStringLiteral("the heap grows steadily: a median of %1 bytes per %2 events from event %3 on")
                             .arg(medianRise)
                             .arg(checkpointEvery)
                             .arg(judgedFrom);
    }
    // A run that clicked nothing through has checked nothing.
    if (monkey.failure.isEmpty() && monkey.clicks - monkey.refused == 0)
        monkey.failure = QStringLiteral("no click was accepted");

    std::printf("monkey: %ld events in %.1f s (%.0f events/s), %ld clicks, %ld refused\n", done, seconds,
                double(done) / seconds, monkey.clicks, monkey.refused);
    if (heapJudged && !heaps.empty()) {
        std::printf("monkey: heap from event %ld on: %zu to %zu bytes, median rise %.0f bytes per %ld events\n",
                    judgedFrom, heaps.front(), heaps.back(), medianRise, checkpointEvery);
    } else {
        std::printf("monkey: heap not judged: a run of %ld events has too few checkpoints (the check needs %ld "
                    "events or more)\n",
                    events, std::max(baselineAt + kFewestRises * checkpointEvery, 2 * kFewestRises * checkpointEvery));
    }
    if (!monkey.failure.isEmpty()) {
        std::printf("FAIL after event %ld: %s\nreplay: monkey_test --seed %llu --events %ld\n", done,
                    qPrintable(monkey.failure), static_cast<unsigned long long>(seed), done);
        return 1;
    }
    return 0;
}
