// The error box on the offscreen platform, as the application shows it for
// an error: its title, icon, texts and buttons, a message too large for the
// screen, the keyboard in it, copying, and what OK and Cancel do.
#include "windowtest.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtTest>

#include "convert/convert.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

using Unit1::TForm1;
using namespace WindowTest;

// An error raised for the box to report.
using Raise = std::function<void()>;
Q_DECLARE_METATYPE(Raise)

namespace {

// The label that holds the box's closing lines.
QLabel *ClosingLines(TErrorBox *box)
{
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text().startsWith("Press OK"))
            return label;
    }
    return nullptr;
}

// What the icon of a critical error looks like: a red sign, with a cross at
// its middle in white or in nothing at all (Qt 6.8 cuts it out), on a square
// that shows nothing at its corners, from 32 to 64 pixels wide in the box's
// own pixels. Returns what differs, or nothing.
QString NotCritical(const QPixmap &icon)
{
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    const QSizeF size = QSizeF(image.size()) / icon.devicePixelRatio();
    if (size.width() != size.height() || size.width() < 32 || size.width() > 64)
        return QStringLiteral("an icon of %1 x %2").arg(size.width()).arg(size.height());
    const auto shows = [](QRgb c) { return qAlpha(c) >= 128; };
    const auto red = [&](QRgb c) { return shows(c) && qRed(c) > 150 && qRed(c) > 2 * std::max(qGreen(c), qBlue(c)); };
    const auto white = [&](QRgb c) { return shows(c) && std::min({qRed(c), qGreen(c), qBlue(c)}) > 200; };
    int shown = 0;
    int reds = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            shown += shows(image.pixel(x, y));
            reds += red(image.pixel(x, y));
        }
    }
    const int last = image.width() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
        if (shows(image.pixel(corner)))
            return QStringLiteral("a corner shows");
    }
    if (shown * 3 < image.width() * image.height() || reds * 2 < shown)
        return QStringLiteral("%1 red of %2 pixels shown of %3")
            .arg(reds)
            .arg(shown)
            .arg(image.width() * image.height());
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    if (!white(middle) && shows(middle))
        return QStringLiteral("the middle is neither white nor empty");
    return {};
}

// Turns the mouse wheel one notch down over the message.
void TurnWheel(TMessageView *view)
{
    const QPoint at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

// A line as the message view draws it: where it starts in the view's
// document and where the next line starts, and its characters, with the
// view's own line separator at its end (where the message has a line break
// inside a piece) turned back into a line break.
struct DrawnLine
{
    int position = 0;
    int end = 0;
    QString text;
};

// The lines that the message view draws wholly in sight, top to bottom, read
// from the view itself: each block of its document, where the view places it,
// and the text ranges of the lines its layout holds. Nothing is taken from
// the message the view was given.
QList<DrawnLine> Drawn(const TMessageView *view)
{
    const QRectF area = view->viewport()->rect();
    const QTextDocument *document = view->document();
    QList<DrawnLine> lines;
    QTextBlock block = view->cursorForPosition(QPoint(0, 0)).block();
    if (block.previous().isValid())
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        // Laid out, as painting it would.
        document->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        if (layout->lineCount() == 0)
            break;
        QTextCursor start(block);
        const qreal top = view->cursorRect(start).top() - layout->lineAt(0).y();
        if (top > area.bottom())
            break;
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine line = layout->lineAt(k);
            const QRectF drawn = line.naturalTextRect().translated(0, top);
            if (drawn.top() < area.top() || drawn.bottom() > area.bottom() || drawn.left() < area.left() ||
                drawn.right() > area.right() + 1)
                continue;
            DrawnLine shown;
            shown.position = block.position() + line.textStart();
            shown.end =
                k + 1 < layout->lineCount() ? shown.position + line.textLength() : block.position() + block.length();
            shown.text = block.text().mid(line.textStart(), line.textLength());
            if (shown.text.endsWith(QChar::LineSeparator))
                shown.text.back() = u'\n';
            lines << shown;
        }
    }
    return lines;
}

QString Joined(const QList<DrawnLine> &lines)
{
    QString text;
    for (const DrawnLine &line : lines)
        text += line.text;
    return text;
}

// How many characters of `text` from `at` on make a line break: CR LF, CR, LF,
// a line or a paragraph separator; 0 if none do.
qsizetype LineBreak(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    const QChar c = text[at];
    if (c == u'\r')
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ? 1 : 0;
}

// Reads `lines` as the message from its character `at` on, and moves `at`
// past what they show: each line must show the message's next characters and
// end at a line break of the message, which it passes over, or where the
// message goes on in the next line. A line break drawn where the message has
// none fails, as does an empty line that stands for no line break. Returns
// what differs, or nothing.
QString ReadOn(const QList<DrawnLine> &lines, const QString &message, qsizetype &at)
{
    for (const DrawnLine &line : lines) {
        const bool breaks = line.text.endsWith(u'\n');
        const QString characters = breaks ? line.text.chopped(1) : line.text;
        const QString expected = message.mid(at, characters.size());
        if (characters != expected)
            return QStringLiteral("the line at %1 shows \"%2\" where the message has \"%3\"")
                .arg(line.position)
                .arg(characters, expected);
        at += characters.size();
        if (const qsizetype end = LineBreak(message, at); end > 0)
            at += end;
        else if (breaks)
            return QStringLiteral("the line at %1 ends with a line break the message does not have").arg(line.position);
        else if (characters.isEmpty())
            return QStringLiteral("an empty line at %1").arg(line.position);
    }
    return {};
}

// Reads the message view as a learner does, from its top, page after page
// with Page Down until its end is in sight: each page must go on where the one
// before ended (above it, it may show lines again), and together they must
// show `message`, whole and alone. Returns what differs, or nothing.
QString Misread(TMessageView *view, const QString &message)
{
    const int documentEnd = view->document()->characterCount();
    QList<DrawnLine> page = Drawn(view);
    if (page.isEmpty() || page.first().position != 0)
        return QStringLiteral("the first line in sight is not the message's first");
    qsizetype at = 0;
    int read = 0; // where the next line to read starts in the document
    for (int number = 1;; ++number) {
        const auto next =
            std::find_if(page.begin(), page.end(), [read](const DrawnLine &line) { return line.position == read; });
        if (next == page.end())
            return QStringLiteral("page %1 does not go on from the page before").arg(number);
        if (const QString problem = ReadOn(QList<DrawnLine>(next, page.end()), message, at); !problem.isEmpty())
            return QStringLiteral("page %1: ").arg(number) + problem;
        read = page.last().end;
        if (read >= documentEnd)
            break;
        if (number == 10000)
            return QStringLiteral("no end after %1 pages").arg(number);
        QTest::keyClick(view, Qt::Key_PageDown);
        page = Drawn(view);
    }
    if (at != message.size())
        return QStringLiteral("the view ends after %1 of the message's %2 characters").arg(at).arg(message.size());
    return {};
}

// Where the lines of `text` start when it is wrapped in the font, with the
// wrapping and at the width (its viewport's) of the message view's text: each
// paragraph from its start, after the line break before it, and each line of
// it as long as the width allows, from where the one before it ends. Each
// line is laid out on its own: laid out in one go, a paragraph of thousands
// of emoji breaks a line now and then a character earlier than the same
// characters do on a line of their own.
QList<qsizetype> LineStarts(const TMessageView *view, const QString &text)
{
    const QTextDocument *document = view->document();
    const qreal width = view->viewport()->width() - 2 * document->documentMargin();
    QList<qsizetype> starts;
    for (qsizetype paragraph = 0;;) {
        qsizetype end = paragraph;
        while (end < text.size() && LineBreak(text, end) == 0)
            ++end;
        for (qsizetype start = paragraph;;) {
            starts << start;
            // Far more than a line holds.
            QTextLayout rest(text.mid(start, std::min<qsizetype>(end - start, 1000)), document->defaultFont());
            rest.setTextOption(document->defaultTextOption());
            rest.beginLayout();
            QTextLine line = rest.createLine();
            line.setLineWidth(width);
            rest.endLayout();
            start += std::max(1, line.textLength());
            if (start >= end)
                break;
        }
        if (end == text.size())
            return starts;
        paragraph = end + LineBreak(text, end);
    }
}

// Whether the message view has cut all the pieces of a message again: each
// of them then starts where a line of the whole message starts.
bool AllCut(const TMessageView *view, const QList<qsizetype> &lineStarts)
{
    for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
        if (!std::binary_search(lineStarts.begin(), lineStarts.end(), view->Offset(block.position())))
            return false;
    }
    return true;
}

} // namespace

class ErrorBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // Clicks column 1's button with `entry`, which is to bring up the box, as
    // ClickIntoBox does.
    bool Refuse(const QString &entry, QDialogButtonBox::StandardButton answer,
                const std::function<void(TErrorBox *)> &inspect)
    {
        return ClickIntoBox(form.get(), 1, entry, answer, inspect);
    }

private slots:
    void init()
    {
        Application->Initialize();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    // What the box of a refused entry holds, short or long: the executable's
    // name as its title, the critical icon, the text, OK (the default, with
    // the keyboard) and Cancel, and it is modal.
    void looks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("short") << "abc";
        QTest::newRow("markup and placeholders") << "<b>%1</b>";
        QTest::newRow("scrolls") << QString(30000, u'7');
    }
    void looks()
    {
        QFETCH(QString, entry);
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            // The executable's name, not the window's caption.
            QCOMPARE(box->windowTitle(), QStringLiteral("errorbox_test"));
            const QString notCritical = NotCritical(box->Icon()->pixmap());
            QVERIFY2(notCritical.isEmpty(), qPrintable(notCritical));
            QCOMPARE(box->Text(), BoxText(Refused(entry)));
            QCOMPARE(box->findChildren<QPushButton *>().size(), 2);
            QCOMPARE(box->Button(QDialogButtonBox::Ok)->text(), QStringLiteral("&OK"));
            QVERIFY(box->Button(QDialogButtonBox::Cancel));
            QVERIFY(box->Button(QDialogButtonBox::Ok)->isDefault());
            QCOMPARE(box->focusWidget(), box->Button(QDialogButtonBox::Ok));
            QVERIFY(box->isModal());
        }));
    }

    // The box's title, from the executable's path: its file name without
    // the folder and the last extension.
    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("no extension") << "/usr/bin/cisla"
                                      << "cisla";
        QTest::newRow("one extension") << "/opt/tool.exe"
                                       << "tool";
        QTest::newRow("two extensions") << "/opt/tool.old.exe"
                                        << "tool.old";
        QTest::newRow("dot in the folder") << "/opt.d/tool"
                                           << "tool";
        QTest::newRow("no folder") << "tool"
                                   << "tool";
        QTest::newRow("a name that starts with a dot") << "/opt/.hidden"
                                                       << "";
    }
    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TApplication::TitleOf(path), title);
    }

    // The application icon, each size drawn for itself: from start-up the
    // sizes title bars and task bars show, and all six by the time an error
    // box comes up (the main window has them once it has been painted, which
    // the end-to-end test of the icon checks).
    void applicationIcon()
    {
        const auto sizesOf = [](const QIcon &icon) {
            QList<int> sizes;
            for (const QSize size : icon.availableSizes()) {
                if (size.width() != size.height())
                    return QList<int>{-1};
                sizes << size.width();
            }
            std::sort(sizes.begin(), sizes.end());
            return sizes;
        };
        const auto drawnFor = [](const QIcon &icon, int size) {
            const QImage file(QStringLiteral(":/icons/cisla-%1.png").arg(size));
            return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                   file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        Application->Initialize();
        QCOMPARE(sizesOf(QApplication::windowIcon()), (QList<int>{16, 32, 48}));
        for (const int size : {16, 32, 48})
            QVERIFY2(drawnFor(QApplication::windowIcon(), size), qPrintable(QString::number(size)));

        QVERIFY(Refuse("x", QDialogButtonBox::Ok, [&](TErrorBox *box) {
            QCOMPARE(sizesOf(box->windowIcon()), (QList<int>{16, 32, 48, 64, 128, 256}));
            for (const int size : {16, 32, 48, 64, 128, 256})
                QVERIFY2(drawnFor(box->windowIcon(), size), qPrintable(QString::number(size)));
        }));
    }

    // A message that does not fit: the box stays on the screen with its
    // closing lines and both buttons, and every character of the message can be
    // read in it, on lines that fit: all at once, or page after page with Page
    // Down when it is taller than the screen.
    void errorBoxFitsTheScreen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<QDialogButtonBox::StandardButton>("answer");
        QTest::newRow("too wide, no blank") << QString(300, u'7') << false << QDialogButtonBox::Ok;
        QTest::newRow("too wide, words") << QStringLiteral("12 ").repeated(100) << false << QDialogButtonBox::Ok;
        QTest::newRow("too tall, no blank") << QString(100000, u'7') + u'9' << true << QDialogButtonBox::Ok;
        QTest::newRow("too tall, answered Cancel") << QString(100000, u'7') << true << QDialogButtonBox::Cancel;
        QTest::newRow("too tall, line breaks") << QStringLiteral("1\n").repeated(2000) << true << QDialogButtonBox::Ok;
        QTest::newRow("too tall, short lines") << QStringLiteral("12\n").repeated(3000) << true << QDialogButtonBox::Ok;
        QTest::newRow("too tall, line breaks and separators")
            << QStringLiteral("1\n2\u20283\r\n4\r").repeated(600) << true << QDialogButtonBox::Ok;
    }
    void errorBoxFitsTheScreen()
    {
        QFETCH(QString, entry);
        QFETCH(bool, scrolls);
        QFETCH(QDialogButtonBox::StandardButton, answer);
        QVERIFY(Refuse(entry, answer, [&](TErrorBox *box) {
            const QRect screen = box->screen()->availableGeometry();
            QVERIFY2(screen.contains(box->frameGeometry()), "box off the screen");
            QCOMPARE(box->Text(), BoxText(Refused(entry)));
            const std::array<QWidget *, 4> parts{ClosingLines(box), box->MessageView(),
                                                 box->Button(QDialogButtonBox::Ok),
                                                 box->Button(QDialogButtonBox::Cancel)};
            for (const QWidget *part : parts) {
                QVERIFY(part->isVisible() && part->isEnabled());
                QVERIFY2(box->rect().contains(QRect(part->mapTo(box, QPoint(0, 0)), part->size())), "out of the box");
                QVERIFY2(screen.contains(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())), "off the screen");
            }

            const QString message = Refused(entry);
            TMessageView *view = box->MessageView();
            QCOMPARE(view->verticalScrollBar()->isVisible(), scrolls);
            if (!scrolls) {
                // Nothing moves under the wheel.
                TurnWheel(view);
            }
            QVERIFY(Drawn(view).size() > 1);
            // Read on page by page, the first from the message's start.
            const QString misread = Misread(view, message);
            QVERIFY2(misread.isEmpty(), qPrintable(misread));
            // The closing lines stay where they were.
            QCOMPARE(ClosingLines(box)->text(), closingLines);
        }));
        QCOMPARE(Application->Terminated(), answer == QDialogButtonBox::Cancel);
    }

    // What the message view draws, read back from its lines, is the message
    // of the entry: a short one whole, a long one from its top and page after
    // page to its end, both as the box comes up (where the pieces it is laid
    // out in are not all cut again yet) and once they all are.
    void errorBoxShowsTheMessage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("cut"); // read once the pieces are all cut again
        QTest::newRow("digits and a point") << "3.75" << false;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("markup and placeholders") << "<b>%1</b>" << false;
        QTest::newRow("blanks") << " 1  2 " << false;
        QTest::newRow("line breaks") << "1\n2\r\n3\r4\u20285\u20296" << false;
        QTest::newRow("empty lines") << "\n\n7\r\n\r\n" << false;
        // No two neighbours alike, so that a character lost or doubled shows.
        const QString digits = QStringLiteral("1234567890").repeated(3000);
        const QStringList breaks{"\n", "\r\n", "\u2028", "\n\n", "\r"};
        QString lines;
        for (int k = 0; lines.size() < 30000; ++k)
            lines += QStringLiteral("1234567890").repeated(1 + k * 37 % 230) + breaks[k % breaks.size()];
        QTest::newRow("long, as the box comes up") << digits << false;
        QTest::newRow("long, all cut") << digits << true;
        QTest::newRow("long lines, as the box comes up") << lines << false;
        QTest::newRow("long lines, all cut") << lines << true;
    }
    void errorBoxShowsTheMessage()
    {
        QFETCH(QString, entry);
        QFETCH(bool, cut);
        const QString message = Refused(entry);
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            TMessageView *view = box->MessageView();
            const QList<qsizetype> lineStarts = LineStarts(view, message);
            if (cut)
                QVERIFY2(QTest::qWaitFor([&] { return AllCut(view, lineStarts); }, 20000), "never all cut");
            else if (view->verticalScrollBar()->isVisible())
                QVERIFY2(!AllCut(view, lineStarts), "all cut before the box was read");
            const QString misread = Misread(view, message);
            QVERIFY2(misread.isEmpty(), qPrintable(misread));
        }));
    }

    // A message taller than the screen: from OK, Tab goes to Cancel, then to
    // the message, where Ctrl+End, or the wheel turned long enough, brings the
    // end of the message into sight.
    void errorBoxScrollsToTheEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+End") << "Ctrl+End";
        QTest::newRow("wheel") << "wheel";
    }
    void errorBoxScrollsToTheEnd()
    {
        QFETCH(QString, how);
        const QString entry = QString(30000, u'7') + u'9';
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            TMessageView *view = box->MessageView();
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box->Button(QDialogButtonBox::Cancel));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), view);
            const QList<DrawnLine> top = Drawn(view);
            QVERIFY(!Joined(top).contains(u'9'));

            if (how == "Ctrl+End") {
                QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            } else {
                // One notch moves the text up by some lines.
                const auto turn = [view] { TurnWheel(view); };
                turn();
                const QList<DrawnLine> next = Drawn(view);
                QVERIFY(next.first().position > top.first().position && next.first().position < top.last().end);
                QScrollBar *bar = view->verticalScrollBar();
                for (int notch = 0; bar->value() < bar->maximum() && notch < 10000; ++notch)
                    turn();
            }
            const QList<DrawnLine> end = Drawn(view);
            QVERIFY2(Joined(end).endsWith("79\" is an invalid integer."), qPrintable(Joined(end).right(80)));
            QCOMPARE(end.last().end, view->document()->characterCount());
        }));
        QVERIFY(!Application->Terminated());
    }

    // Right-to-left letters read right to left, on lines that run left to
    // right as the box does, also in the pieces of a long message that start
    // among them: the Latin letters after them stand to their right.
    void errorBoxRightToLeft()
    {
        const QString entry = QStringLiteral("\u05D0\u05D1\u05D2").repeated(1000) + "ab";
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            TMessageView *view = box->MessageView();
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            const int latin = view->document()->find("ab").selectionStart();
            QVERIFY(latin > 0);
            const auto caret = [view](int position) {
                QTextCursor at(view->document());
                at.setPosition(position);
                return view->cursorRect(at);
            };
            // Between the last three letters of the run, and between a and b.
            const QRect before = caret(latin - 2);
            const QRect last = caret(latin - 1);
            const QRect ab = caret(latin + 1);
            QVERIFY(view->viewport()->rect().contains(ab));
            QCOMPARE(before.top(), ab.top());
            QCOMPARE(last.top(), ab.top());
            QVERIFY2(last.left() < before.left(),
                     qPrintable(QStringLiteral("%1 %2").arg(last.left()).arg(before.left())));
            QVERIFY2(ab.left() > before.left(), qPrintable(QStringLiteral("%1 %2").arg(ab.left()).arg(before.left())));
        }));
    }

    // O answers OK, with or without Alt, as in a message box, from wherever
    // the keyboard is in the box; Cancel has no access key.
    void errorBoxAccessKey_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("tabs"); // from OK, before the key
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("answers");
        QTest::newRow("O") << "x" << 0 << int(Qt::Key_O) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+O") << "x" << 0 << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Alt+O") << "x" << 0 << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        QTest::newRow("O on Cancel") << "x" << 1 << int(Qt::Key_O) << Qt::KeyboardModifiers() << true;
        QTest::newRow("O in a long message")
            << QString(30000, u'7') << 2 << int(Qt::Key_O) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Ctrl+O") << "x" << 0 << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("C") << "x" << 0 << int(Qt::Key_C) << Qt::KeyboardModifiers() << false;
    }
    void errorBoxAccessKey()
    {
        QFETCH(QString, entry);
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, answers);
        bool acted = false; // a button went down, or the box went
        QString answer;     // the button that went down last
        QString keyboard;   // the class that has the keyboard

        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
                QAbstractButton *button = box->Button(which);
                connect(button, &QAbstractButton::pressed, box, [&answer, button] { answer = button->text(); });
            }
            for (int tab = 0; tab < tabs; ++tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            keyboard = QApplication::focusWidget()->metaObject()->className();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            if (answers) {
                // A button pressed with its key goes down at once and is
                // clicked a moment later.
                acted = QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
            } else {
                // Whatever the key set going has started by the time a call
                // queued after it runs.
                bool queuedAfterTheKey = false;
                QMetaObject::invokeMethod(
                    box, [&queuedAfterTheKey] { queuedAfterTheKey = true; }, Qt::QueuedConnection);
                const bool reached = QTest::qWaitFor([&queuedAfterTheKey] { return queuedAfterTheKey; }, 5000);
                acted = !reached || !answer.isEmpty() || !box->isVisible();
            }
        }));
        QCOMPARE(keyboard, tabs == 2 ? "TMessageView" : "QPushButton");
        QCOMPARE(acted, answers);
        if (answers)
            QCOMPARE(answer, QStringLiteral("&OK"));
        QVERIFY(!Application->Terminated());
    }

    // In the message, Ctrl+A then Ctrl+C copies it exactly, across the places
    // where the pieces it is laid out in join; a selection made with the keys
    // copies the characters it covers.
    void errorBoxCopiesTheMessage()
    {
        const QString entry = QString(20000, u'7') + QStringLiteral("\n12\r\n") + QString(10000, u'8');
        const QString message = Refused(entry);
        QString all;
        QString selected;
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *view = QApplication::focusWidget();
            QCOMPARE(view, box->MessageView());
            QClipboard *clipboard = QApplication::clipboard();
            clipboard->setText("nothing copied yet");
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            QTRY_VERIFY(clipboard->text() != "nothing copied yet");
            all = clipboard->text();

            clipboard->setText("nothing copied yet");
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            for (int line = 0; line < 300; ++line)
                QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            QTRY_VERIFY(clipboard->text() != "nothing copied yet");
            selected = clipboard->text();
        }));
        QCOMPARE(all, message);
        // Some thousands of characters, more than a piece holds, and not all.
        QVERIFY2(selected.size() > 5000 && selected.size() < 20000, qPrintable(QString::number(selected.size())));
        QCOMPARE(selected, message.left(selected.size()));
    }

    // The message is laid out in pieces, but it reads as one: a line of a
    // long run of sevens is as full as the width allows, where one piece ends
    // and the next begins as well: on the first page as soon as the box is
    // up, and on every page once the box has cut all its pieces.
    void errorBoxLinesStayFull()
    {
        const QString entry(30000, u'7');
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            TMessageView *view = box->MessageView();
            const auto sevens = [](const QList<DrawnLine> &shown) {
                QList<int> lengths;
                for (const DrawnLine &line : shown) {
                    if (line.text.count(u'7') == line.text.size())
                        lengths << int(line.text.size());
                }
                return lengths;
            };
            const QList<int> top = sevens(Drawn(view));
            QVERIFY(top.size() > 5);
            const int full = top.first();
            const auto allFull = [&] { return sevens(Drawn(view)) == QList<int>(sevens(Drawn(view)).size(), full); };
            QVERIFY(allFull());
            const QList<qsizetype> lineStarts = LineStarts(view, Refused(entry));
            QVERIFY2(QTest::qWaitFor([&] { return AllCut(view, lineStarts); }, 20000), "the pieces were never all cut");
            int pages = 1;
            for (;;) {
                const int last = Drawn(view).last().end;
                QTest::keyClick(view, Qt::Key_PageDown);
                if (Drawn(view).last().end == last)
                    break;
                QVERIFY2(allFull(), qPrintable(QStringLiteral("page %1").arg(pages)));
                ++pages;
            }
            QVERIFY(pages > 5);
        }));
    }

    // A surrogate pair where a piece of a long message would end: the pieces
    // never part its halves, and the message reads and copies as it was.
    void errorBoxKeepsSurrogatePairs_data()
    {
        QTest::addColumn<QString>("entry");
        const QString pairs = QStringLiteral("\U0001F600").repeated(10000);
        QTest::newRow("a piece would end inside a pair") << pairs;
        QTest::newRow("a piece would end between pairs") << u'7' + pairs;
        // Seven characters a turn: a piece ends at another place of it each time.
        QTest::newRow("pairs among digits") << (QStringLiteral("12345\U0001F600")).repeated(3000);
    }
    void errorBoxKeepsSurrogatePairs()
    {
        QFETCH(QString, entry);
        const QString message = Refused(entry);
        const auto halvesApart = [](const TMessageView *view) {
            int parted = 0;
            for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
                const QString text = block.text();
                parted += (!text.isEmpty() && text.back().isHighSurrogate()) +
                          (!text.isEmpty() && text.front().isLowSurrogate());
            }
            return parted;
        };

        // As the message goes into the view, before it is shown.
        TMessageView fresh(message);
        QVERIFY(fresh.document()->blockCount() > 4);
        QCOMPARE(halvesApart(&fresh), 0);
        QCOMPARE(fresh.Message(), message);
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->setText("nothing copied yet");
        fresh.selectAll();
        fresh.copy();
        QCOMPARE(clipboard->text(), message);

        // In the box, as it comes up, and before every event the view takes
        // while it cuts the pieces again for its width (each slice of that
        // work comes as one), until it has cut them all.
        bool cut = false;
        int broken = 0;
        QVERIFY(Refuse(entry, QDialogButtonBox::Ok, [&](TErrorBox *box) {
            TMessageView *view = box->MessageView();
            QVERIFY2(Drawn(view).last().end < view->document()->characterCount(),
                     "nothing left to cut with the box up");
            const auto wrong = [&] { return halvesApart(view) != 0 || box->Text() != BoxText(Refused(entry)); };
            broken += wrong();
            BeforeEachEvent watch(view, [&](QEvent *) { broken += wrong(); });
            const QList<qsizetype> lineStarts = LineStarts(view, Refused(entry));
            cut = QTest::qWaitFor([&] { return AllCut(view, lineStarts); }, 20000);
            broken += wrong();
        }));
        QVERIFY2(cut, "the pieces were never all cut");
        QCOMPARE(broken, 0);
    }

    // The error box's first line: the error's message with a full stop added
    // unless it ends with one; "Out of memory" for exhausted memory, and
    // "Unknown error" for what is not a standard exception.
    void errorMessages_data()
    {
        using namespace std::string_literals;
        QTest::addColumn<Raise>("raise");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("standard exception") << Raise([] { throw std::runtime_error("Disk full"); }) << "Disk full.";
        QTest::newRow("already a full stop") << Raise([] { throw std::runtime_error("Disk full."); }) << "Disk full.";
        QTest::newRow("ellipsis") << Raise([] { throw std::runtime_error("Wait..."); }) << "Wait...";
        QTest::newRow("question mark") << Raise([] { throw std::runtime_error("Why?"); }) << "Why?.";
        QTest::newRow("full stop inside") << Raise([] { throw std::runtime_error("a.b"); }) << "a.b.";
        QTest::newRow("only a full stop") << Raise([] { throw std::runtime_error("."); }) << ".";
        QTest::newRow("empty") << Raise([] { throw std::runtime_error(""); }) << "";
        QTest::newRow("own error with a NUL")
            << Raise([] { throw Exception("a\0b"s); }) << QString::fromUtf8("a\0b.", 4);
        QTest::newRow("conversion error") << Raise([] { StrToInt("12a"); }) << Refused("12a");
        QTest::newRow("memory") << Raise([] { throw std::bad_alloc(); }) << "Out of memory.";
        QTest::newRow("not a standard exception") << Raise([] { throw 42; }) << "Unknown error.";
    }
    void errorMessages()
    {
        QFETCH(Raise, raise);
        QFETCH(QString, firstLine);
        QString text;
        QVERIFY(ThroughBox(
            QDialogButtonBox::Ok, [&text](TErrorBox *box) { text = box->Text(); },
            [&] {
                try {
                    raise();
                } catch (...) {
                    Application->HandleException(form.get());
                }
            }));
        QCOMPARE(text, BoxText(firstLine));
        QVERIFY(!Application->Terminated());
    }

    // Events that reach no form's handler: an error thrown while one is
    // delivered is reported in the box too, and after OK the program goes on
    // and the next event is delivered.
    void errorsInAnyEventAreReported()
    {
        QString text;
        const auto read = [&text](TErrorBox *box) { text = box->Text(); };
        QVERIFY(ThroughBox(QDialogButtonBox::Ok, read, [this] {
            bool after = false;
            const auto thrower = [] { throw std::runtime_error("Thrown by a queued call"); };
            const auto marker = [&after] { after = true; };
            QMetaObject::invokeMethod(form.get(), thrower, Qt::QueuedConnection);
            QMetaObject::invokeMethod(form.get(), marker, Qt::QueuedConnection);
            QTRY_VERIFY(after);
        }));
        QCOMPARE(text, BoxText("Thrown by a queued call."));
        QVERIFY(!Application->Terminated());
        QVERIFY(form->isVisible());

        // Thrown from a widget's own event handler, not a standard exception.
        QVERIFY(ThroughBox(QDialogButtonBox::Ok, read, [] {
            struct Thrower : QObject
            {
                bool event(QEvent *) override { throw 7; }
            } thrower;
            QEvent event(QEvent::User);
            QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
        }));
        QCOMPARE(text, BoxText("Unknown error."));
        QVERIFY(!Application->Terminated());
    }

    void cancelEndsTheProgram_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closing the box") << "close";
    }
    // On forms the application made, as the program makes its own: the box
    // belongs to the main form, and Cancel hides every form.
    void cancelEndsTheProgram()
    {
        QFETCH(QString, answer);
        ApplicationForms::Make();
        TForm1 *main = Unit1::Form1;
        QCOMPARE(Application->MainForm(), main);
        ApplicationForms::second->show();
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));

        const QString memoBefore = main->z_dec_do_bin_citaj_zdola_hore->toPlainText();
        QWidget *owner = nullptr;
        QVERIFY(ThroughBox(
            QDialogButtonBox::Ok,
            [answer, &owner](TErrorBox *box) {
                owner = box->parentWidget();
                if (answer == "Cancel")
                    QTest::mouseClick(box->Button(QDialogButtonBox::Cancel), Qt::LeftButton);
                else if (answer == "Escape")
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    box->close();
            },
            [main] {
                main->Edit1->setText("x");
                QTest::mouseClick(main->Button1, Qt::LeftButton);
            }));
        QCOMPARE(owner, main);
        QVERIFY(Application->Terminated());
        QVERIFY(!main->isVisible());
        QVERIFY(!ApplicationForms::second->isVisible());
        // Nothing was appended on the way out.
        QCOMPARE(main->z_dec_do_bin_citaj_zdola_hore->toPlainText(), memoBefore);

        // On the way out, a further error is not reported.
        QVERIFY(!ThroughBox(QDialogButtonBox::Ok, {}, [main] { main->Button1->click(); }));
    }
};

int main(int argc, char *argv[]) { return WindowTest::Run<ErrorBoxTest>(argc, argv); }

#include "errorbox_test.moc"
