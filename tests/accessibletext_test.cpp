// What a screen reader gets from the texts of an entry, a memo and the error
// box's message, asked in process through Qt's accessibility interfaces. Every
// answer in the tables is worked out by hand from the text in the row: a word
// runs from its start to the next word's start (what stands before a
// paragraph's first word is a unit of its own), a line or paragraph from its
// start to the next one's, its line break included; before the first unit and
// after the last there is none (an empty text at the offset it would start
// at), and an offset outside the text has no answer at all (-1, -1).
#include "windowtest.h"

#include "app/messageview.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>
#include <memory>
#include <vector>

using Unit1::TForm1;

namespace {

using Boundary = QAccessible::TextBoundaryType;

constexpr Boundary Char = QAccessible::CharBoundary;
constexpr Boundary Word = QAccessible::WordBoundary;
constexpr Boundary Sentence = QAccessible::SentenceBoundary;
constexpr Boundary Line = QAccessible::LineBoundary;
constexpr Boundary Paragraph = QAccessible::ParagraphBoundary;
constexpr Boundary Whole = QAccessible::NoBoundary;

// The offsets the bus gives a meaning of their own.
constexpr int Caret = -2;
constexpr int End = -1;

enum class Where { At, Before, After };

// The texts of the tables: an entry of two words; a memo of two paragraphs,
// the first of two words; the box's message of a refused entry, and one with
// a line break in it. None is long enough to wrap.
const QString entryText = QStringLiteral("ab cd");
const QString memoText = QStringLiteral("ab cd\nef");
const QString messageText = QStringLiteral("\"12a\" is an invalid integer.");
const QString brokenMessageText = QStringLiteral("ab\ncd");

struct Row
{
    const char *name;
    Where where;
    Boundary boundary;
    int offset;
    int start, end;
    const char *text;
};

// An entry: "ab cd", one paragraph on one line, caret at 3 (before "c").
const Row entryRows[] = {
    {"char at 0", Where::At, Char, 0, 0, 1, "a"},
    {"char at the blank", Where::At, Char, 2, 2, 3, " "},
    {"char at the last", Where::At, Char, 4, 4, 5, "d"},
    {"char at the end", Where::At, Char, 5, 5, 5, ""},
    {"char at -1, the end", Where::At, Char, End, 5, 5, ""},
    {"char at -2, the caret", Where::At, Char, Caret, 3, 4, "c"},
    {"char at the length plus one", Where::At, Char, 6, -1, -1, ""},
    {"char at a large offset", Where::At, Char, 1000000, -1, -1, ""},
    {"char at -3", Where::At, Char, -3, -1, -1, ""},
    {"char before the first", Where::Before, Char, 0, 0, 0, ""},
    {"char before 1", Where::Before, Char, 1, 0, 1, "a"},
    {"char before the end", Where::Before, Char, End, 4, 5, "d"},
    {"char before the caret", Where::Before, Char, Caret, 2, 3, " "},
    {"char after the last", Where::After, Char, 4, 5, 5, ""},
    {"char after the end", Where::After, Char, 5, 5, 5, ""},
    {"char after the caret", Where::After, Char, Caret, 4, 5, "d"},
    {"char after a large offset", Where::After, Char, 1000000, -1, -1, ""},
    {"char before the length plus one", Where::Before, Char, 6, -1, -1, ""},
    {"word at 0", Where::At, Word, 0, 0, 3, "ab "},
    {"word at its blank", Where::At, Word, 2, 0, 3, "ab "},
    {"word at the second", Where::At, Word, 3, 3, 5, "cd"},
    {"word at the end", Where::At, Word, 5, 3, 5, "cd"},
    {"word at -1, the end", Where::At, Word, End, 3, 5, "cd"},
    {"word at -2, the caret", Where::At, Word, Caret, 3, 5, "cd"},
    {"word at the length plus one", Where::At, Word, 6, -1, -1, ""},
    {"word before the first", Where::Before, Word, 1, 0, 0, ""},
    {"word before the second", Where::Before, Word, 4, 0, 3, "ab "},
    {"word before the end", Where::Before, Word, End, 0, 3, "ab "},
    {"word after the first", Where::After, Word, 0, 3, 5, "cd"},
    {"word after the last", Where::After, Word, 4, 5, 5, ""},
    {"word after the end", Where::After, Word, 5, 5, 5, ""},
    {"sentence at 2", Where::At, Sentence, 2, 0, 5, "ab cd"},
    {"sentence at the end", Where::At, Sentence, 5, 0, 5, "ab cd"},
    {"sentence before the first", Where::Before, Sentence, 2, 0, 0, ""},
    {"sentence after the last", Where::After, Sentence, 2, 5, 5, ""},
    {"line at 0", Where::At, Line, 0, 0, 5, "ab cd"},
    {"line at the end", Where::At, Line, 5, 0, 5, "ab cd"},
    {"line at -1, the end", Where::At, Line, End, 0, 5, "ab cd"},
    {"line before the first", Where::Before, Line, 3, 0, 0, ""},
    {"line after the last", Where::After, Line, 3, 5, 5, ""},
    {"line at the length plus one", Where::At, Line, 6, -1, -1, ""},
    {"paragraph at 4", Where::At, Paragraph, 4, 0, 5, "ab cd"},
    {"paragraph before the first", Where::Before, Paragraph, 4, 0, 0, ""},
    {"paragraph after the last", Where::After, Paragraph, 4, 5, 5, ""},
    {"whole text at 2", Where::At, Whole, 2, 0, 5, "ab cd"},
};

// A memo: "ab cd\nef", two paragraphs, each a line; caret at 7 (before "f").
const Row memoRows[] = {
    {"char at 0", Where::At, Char, 0, 0, 1, "a"},
    {"char at the line break", Where::At, Char, 5, 5, 6, "\n"},
    {"char at the second paragraph", Where::At, Char, 6, 6, 7, "e"},
    {"char at the end", Where::At, Char, 8, 8, 8, ""},
    {"char at -1, the end", Where::At, Char, End, 8, 8, ""},
    {"char at -2, the caret", Where::At, Char, Caret, 7, 8, "f"},
    {"char at the length plus one", Where::At, Char, 9, -1, -1, ""},
    {"char at a large offset", Where::At, Char, 1000000, -1, -1, ""},
    {"char before the first", Where::Before, Char, 0, 0, 0, ""},
    {"char before the second paragraph", Where::Before, Char, 6, 5, 6, "\n"},
    {"char after the last", Where::After, Char, 7, 8, 8, ""},
    {"char after the end", Where::After, Char, 8, 8, 8, ""},
    {"word at the first paragraph's end", Where::At, Word, 5, 3, 6, "cd\n"},
    {"word at the second", Where::At, Word, 4, 3, 6, "cd\n"},
    {"word at the second paragraph", Where::At, Word, 6, 6, 8, "ef"},
    {"word at the end", Where::At, Word, 8, 6, 8, "ef"},
    {"word at -1, the end", Where::At, Word, End, 6, 8, "ef"},
    {"word at -2, the caret", Where::At, Word, Caret, 6, 8, "ef"},
    {"word before the first", Where::Before, Word, 2, 0, 0, ""},
    {"word before the second paragraph", Where::Before, Word, 6, 3, 6, "cd\n"},
    {"word after the first paragraph", Where::After, Word, 5, 6, 8, "ef"},
    {"word after the last", Where::After, Word, 6, 8, 8, ""},
    {"word after the end", Where::After, Word, 8, 8, 8, ""},
    {"sentence at the first paragraph", Where::At, Sentence, 1, 0, 6, "ab cd\n"},
    {"sentence at the end", Where::At, Sentence, 8, 6, 8, "ef"},
    {"sentence before the first", Where::Before, Sentence, 1, 0, 0, ""},
    {"sentence after the first", Where::After, Sentence, 1, 6, 8, "ef"},
    {"sentence after the last", Where::After, Sentence, 7, 8, 8, ""},
    {"line at the first line's break", Where::At, Line, 5, 0, 6, "ab cd\n"},
    {"line at the second line", Where::At, Line, 6, 6, 8, "ef"},
    {"line at the end", Where::At, Line, 8, 6, 8, "ef"},
    {"line at -1, the end", Where::At, Line, End, 6, 8, "ef"},
    {"line at -2, the caret", Where::At, Line, Caret, 6, 8, "ef"},
    {"line before the first", Where::Before, Line, 5, 0, 0, ""},
    {"line before the second", Where::Before, Line, 6, 0, 6, "ab cd\n"},
    {"line before the end", Where::Before, Line, 8, 0, 6, "ab cd\n"},
    {"line after the first", Where::After, Line, 0, 6, 8, "ef"},
    {"line after the last", Where::After, Line, 6, 8, 8, ""},
    {"line at the length plus one", Where::At, Line, 9, -1, -1, ""},
    {"paragraph at the first's break", Where::At, Paragraph, 5, 0, 6, "ab cd\n"},
    {"paragraph at the end", Where::At, Paragraph, 8, 6, 8, "ef"},
    {"paragraph before the first", Where::Before, Paragraph, 3, 0, 0, ""},
    {"paragraph after the first", Where::After, Paragraph, 3, 6, 8, "ef"},
    {"paragraph after the last", Where::After, Paragraph, 6, 8, 8, ""},
    {"whole text at 7", Where::At, Whole, 7, 0, 8, "ab cd\nef"},
};

// The box's message of the entry 12a, 28 characters on one line; the caret
// stays at 0.
const Row messageRows[] = {
    {"char at the quote", Where::At, Char, 0, 0, 1, "\""},
    {"char at the full stop", Where::At, Char, 27, 27, 28, "."},
    {"char at the end", Where::At, Char, 28, 28, 28, ""},
    {"char at -1, the end", Where::At, Char, End, 28, 28, ""},
    {"char at -2, the caret", Where::At, Char, Caret, 0, 1, "\""},
    {"char at the length plus one", Where::At, Char, 29, -1, -1, ""},
    {"char at a large offset", Where::At, Char, 1000000, -1, -1, ""},
    {"char before the first", Where::Before, Char, 0, 0, 0, ""},
    {"char after the last", Where::After, Char, 27, 28, 28, ""},
    {"word at the quote", Where::At, Word, 0, 0, 1, "\""},
    {"word at 12a", Where::At, Word, 2, 1, 6, "12a\" "},
    {"word at the last", Where::At, Word, 25, 20, 28, "integer."},
    {"word at the end", Where::At, Word, 28, 20, 28, "integer."},
    {"word at -1, the end", Where::At, Word, End, 20, 28, "integer."},
    {"word at -2, the caret", Where::At, Word, Caret, 0, 1, "\""},
    {"word before the quote", Where::Before, Word, 0, 0, 0, ""},
    {"word before 12a", Where::Before, Word, 3, 0, 1, "\""},
    {"word after the quote", Where::After, Word, 0, 1, 6, "12a\" "},
    {"word after the last", Where::After, Word, 21, 28, 28, ""},
    {"sentence at 5", Where::At, Sentence, 5, 0, 28, "\"12a\" is an invalid integer."},
    {"sentence before the first", Where::Before, Sentence, 5, 0, 0, ""},
    {"sentence after the last", Where::After, Sentence, 5, 28, 28, ""},
    {"line at 10", Where::At, Line, 10, 0, 28, "\"12a\" is an invalid integer."},
    {"line at the end", Where::At, Line, 28, 0, 28, "\"12a\" is an invalid integer."},
    {"line before the first", Where::Before, Line, 10, 0, 0, ""},
    {"line after the last", Where::After, Line, 10, 28, 28, ""},
    {"paragraph at the end", Where::At, Paragraph, End, 0, 28, "\"12a\" is an invalid integer."},
    {"paragraph before the first", Where::Before, Paragraph, 1, 0, 0, ""},
    {"paragraph after the last", Where::After, Paragraph, 1, 28, 28, ""},
};

// A message with a line break: "ab\ncd", two paragraphs and two lines.
const Row brokenMessageRows[] = {
    {"char at the line break", Where::At, Char, 2, 2, 3, "\n"},
    {"word at the first's end", Where::At, Word, 2, 0, 3, "ab\n"},
    {"word at the second", Where::At, Word, 3, 3, 5, "cd"},
    {"word after the first", Where::After, Word, 1, 3, 5, "cd"},
    {"word before the second", Where::Before, Word, 3, 0, 3, "ab\n"},
    {"line at the line break", Where::At, Line, 2, 0, 3, "ab\n"},
    {"line at the second", Where::At, Line, 3, 3, 5, "cd"},
    {"line at the end", Where::At, Line, 5, 3, 5, "cd"},
    {"word at the end", Where::At, Word, 5, 3, 5, "cd"},
    {"line after the first", Where::After, Line, 0, 3, 5, "cd"},
    {"line before the second", Where::Before, Line, 4, 0, 3, "ab\n"},
    {"line after the last", Where::After, Line, 4, 5, 5, ""},
    {"paragraph at the break", Where::At, Paragraph, 2, 0, 3, "ab\n"},
    {"paragraph at the second", Where::At, Paragraph, 3, 3, 5, "cd"},
    {"paragraph after the first", Where::After, Paragraph, 0, 3, 5, "cd"},
    {"paragraph after the last", Where::After, Paragraph, 3, 5, 5, ""},
};

// How many pixels of SHOWN, a picture of a widget, within RECT (in the
// widget's own pixels, of which a scale factor makes the picture's more) are
// not BACKGROUND.
int Ink(const QImage &shown, QColor background, QRect rect)
{
    const qreal scale = shown.devicePixelRatio();
    int count = 0;
    for (int x = int(std::ceil(rect.left() * scale)); x < int((rect.right() + 1) * scale); ++x) {
        for (int y = int(std::ceil(rect.top() * scale)); y < int((rect.bottom() + 1) * scale); ++y) {
            if (shown.rect().contains(x, y) && shown.pixelColor(x, y) != background)
                ++count;
        }
    }
    return count;
}

QAccessibleTextInterface *TextOf(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

// Where the selection of WIDGET stands, as the widget itself has it.
QPair<int, int> WidgetSelection(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        if (!edit->hasSelectedText())
            return {-1, -1};
        return {edit->selectionStart(), edit->selectionEnd()};
    }
    const QTextCursor cursor = static_cast<QPlainTextEdit *>(widget)->textCursor();
    if (!cursor.hasSelection())
        return {-1, -1};
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

} // namespace

class AccessibleTextTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TErrorBox> box, brokenBox;

    QWidget *Control(const QString &name) const
    {
        if (name == u"entry")
            return form->Edit3;
        if (name == u"memo")
            return form->z_bin_do_dec;
        return (name == u"message" ? box : brokenBox)->MessageView();
    }

    // The entry, the memo and the two messages with the texts of the tables,
    // and the carets where the tables have them.
    void Reset()
    {
        form->Edit3->setText(entryText);
        form->Edit3->setCursorPosition(3);
        form->z_bin_do_dec->setPlainText(memoText);
        QTextCursor caret = form->z_bin_do_dec->textCursor();
        caret.setPosition(7);
        form->z_bin_do_dec->setTextCursor(caret);
        for (TErrorBox *shown : {box.get(), brokenBox.get()})
            shown->MessageView()->moveCursor(QTextCursor::Start);
    }

    static void AddRows(const char *control, const Row *rows, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k) {
            const Row &row = rows[k];
            QTest::addRow("%s: %s", control, row.name)
                << QString::fromLatin1(control) << int(row.where) << int(row.boundary) << row.offset << row.start
                << row.end << QString::fromUtf8(row.text);
        }
    }

private slots:
    void initTestCase()
    {
        Application->Initialize();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        box = std::make_unique<TErrorBox>(QStringLiteral("cisla"), messageText, WindowTest::closingLines, nullptr);
        brokenBox =
            std::make_unique<TErrorBox>(QStringLiteral("cisla"), brokenMessageText, WindowTest::closingLines, nullptr);
        for (TErrorBox *shown : {box.get(), brokenBox.get()}) {
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
        }
    }
    void cleanupTestCase()
    {
        box.reset();
        brokenBox.reset();
        form.reset();
    }
    void init() { Reset(); }

    void units_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        AddRows("entry", entryRows, std::size(entryRows));
        AddRows("memo", memoRows, std::size(memoRows));
        AddRows("message", messageRows, std::size(messageRows));
        AddRows("broken message", brokenMessageRows, std::size(brokenMessageRows));
    }
    void units()
    {
        QFETCH(QString, control);
        QFETCH(int, where);
        QFETCH(int, boundary);
        QFETCH(int, offset);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QAccessibleTextInterface *reading = TextOf(Control(control));
        QVERIFY(reading);
        int gotStart = -7, gotEnd = -7;
        const auto type = Boundary(boundary);
        QString got;
        switch (Where(where)) {
        case Where::At:
            got = reading->textAtOffset(offset, type, &gotStart, &gotEnd);
            break;
        case Where::Before:
            got = reading->textBeforeOffset(offset, type, &gotStart, &gotEnd);
            break;
        case Where::After:
            got = reading->textAfterOffset(offset, type, &gotStart, &gotEnd);
            break;
        }
        QCOMPARE(got, text);
        QCOMPARE(gotStart, start);
        QCOMPARE(gotEnd, end);
    }

    // The whole text, the length and the caret, as the tables take them.
    void texts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::newRow("entry") << "entry" << entryText << 3;
        QTest::newRow("memo") << "memo" << memoText << 7;
        QTest::newRow("message") << "message" << messageText << 0;
        QTest::newRow("broken message") << "broken message" << brokenMessageText << 0;
    }
    void texts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QAccessibleTextInterface *reading = TextOf(Control(control));
        QVERIFY(reading);
        QCOMPARE(reading->characterCount(), int(text.size()));
        QCOMPARE(reading->text(0, reading->characterCount()), text);
        QCOMPARE(reading->text(1, 3), text.mid(1, 2));
        QCOMPARE(reading->cursorPosition(), caret);
    }

    // Each control has one selection at most: index 0. Whatever is set or
    // removed over the interface is read back from the widget itself.
    void selections_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("entry") << "entry";
        QTest::newRow("memo") << "memo";
        QTest::newRow("message") << "message";
    }
    void selections()
    {
        QFETCH(QString, control);
        QWidget *widget = Control(control);
        QAccessibleTextInterface *reading = TextOf(widget);
        QVERIFY(reading);
        int start = -7, end = -7;

        // None yet.
        QCOMPARE(reading->selectionCount(), 0);
        reading->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(0, 0));

        // Set as selection 0: the widget selects it.
        reading->setSelection(0, 1, 4);
        QCOMPARE(WidgetSelection(widget), QPair(1, 4));
        QCOMPARE(reading->selectionCount(), 1);
        reading->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(1, 4));
        // There is no selection 1, and none is set or removed as one.
        start = end = -7;
        reading->selection(1, &start, &end);
        QCOMPARE(QPair(start, end), QPair(0, 0));
        reading->setSelection(1, 0, 2);
        QCOMPARE(WidgetSelection(widget), QPair(1, 4));
        reading->removeSelection(1);
        QCOMPARE(WidgetSelection(widget), QPair(1, 4));
        QCOMPARE(reading->selectionCount(), 1);

        // Removed as selection 0: the widget selects nothing.
        reading->removeSelection(0);
        QCOMPARE(WidgetSelection(widget), QPair(-1, -1));
        QCOMPARE(reading->selectionCount(), 0);

        // Added: it becomes selection 0, backwards as forwards.
        reading->addSelection(2, 3);
        QCOMPARE(WidgetSelection(widget), QPair(2, 3));
        reading->setSelection(0, 4, 1);
        QCOMPARE(WidgetSelection(widget), QPair(1, 4));
        reading->removeSelection(0);
    }

    // The caret set over the interface is where the widget has it.
    void caret_data() { selections_data(); }
    void caret()
    {
        QFETCH(QString, control);
        QWidget *widget = Control(control);
        QAccessibleTextInterface *reading = TextOf(widget);
        QVERIFY(reading);
        reading->setCursorPosition(2);
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(edit->cursorPosition(), 2);
        else
            QCOMPARE(static_cast<QPlainTextEdit *>(widget)->textCursor().position(), 2);
        QCOMPARE(reading->cursorPosition(), 2);
    }

    // Where the entry says its characters are is where they are drawn: an "x"
    // leaves ink in its rectangle, a blank none, as the entry is painted,
    // scrolled to its start and to its end. Every character between those
    // the entry places at its edges has a rectangle; one out of sight may
    // have none.
    void entryCharacterRects_data()
    {
        QTest::addColumn<int>("caret");
        QTest::newRow("at the start") << 0;
        QTest::newRow("scrolled to the end") << -1;
    }
    void entryCharacterRects()
    {
        QFETCH(int, caret);
        TEdit *edit = form->Edit3;
        // Longer than the entry shows.
        const QString text = QStringLiteral("x  ").repeated(40);
        edit->setText(text);
        edit->setCursorPosition(caret < 0 ? int(text.size()) : caret);
        form->setFocus(); // no caret drawn
        QAccessibleTextInterface *reading = TextOf(edit);
        QVERIFY(reading);
        const QImage shown = edit->grab().toImage();
        // Between the frame and the text.
        const QColor background = shown.pixelColor(int(2 * shown.devicePixelRatio()), shown.height() / 2);
        const auto ink = [&](QRect rect) { return Ink(shown, background, rect); };
        const QRect inside = edit->rect().adjusted(4, 2, -4, -2);
        const int firstInSight = edit->cursorPositionAt(QPoint(inside.left(), inside.center().y()));
        const int lastInSight = edit->cursorPositionAt(QPoint(inside.right(), inside.center().y()));
        int looked = 0;
        for (int offset = 0; offset < text.size(); ++offset) {
            const QRect global = reading->characterRect(offset);
            if (offset >= firstInSight && offset < lastInSight)
                QVERIFY2(global.isValid(), qPrintable(QStringLiteral("no rectangle for %1, in sight").arg(offset)));
            if (!global.isValid())
                continue;
            const QRect rect(edit->mapFromGlobal(global.topLeft()), global.size());
            if (!inside.contains(rect))
                continue; // out of sight
            ++looked;
            // Antialiasing may touch a pixel either side of a glyph.
            const QRect core = rect.adjusted(1, 0, -1, 0);
            if (text[offset] == u'x')
                QVERIFY2(ink(core) > 0, qPrintable(QStringLiteral("no ink where %1 (an x) is said to be").arg(offset)));
            else
                QVERIFY2(ink(core) == 0,
                         qPrintable(QStringLiteral("ink where %1 (a blank) is said to be").arg(offset)));
        }
        QVERIFY2(looked > 10, "hardly any character in sight");
        QCOMPARE(reading->characterRect(int(text.size())), QRect());
        QCOMPARE(reading->characterRect(-1), QRect());
    }

    // Where a memo or the box's message says its characters are, in a text
    // far longer than the view shows, scrolled to its start, its middle and
    // its end: a character on a line in sight where the view itself places
    // its caret, with ink where a letter or digit is and none where a blank
    // is; one out of sight above the window or below it, clear of its edge
    // (a screen reader takes a place that touches the window for one in
    // sight).
    void viewCharacterRects_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        const QString paragraph = QStringLiteral("x  ").repeated(14000);
        const QString lines = QStringLiteral("x  x x\n").repeated(6000);
        QTest::newRow("memo, one paragraph") << QStringLiteral("memo") << paragraph;
        // No letter: a paragraph whose direction Qt looks for all through it.
        QTest::newRow("memo, digits") << QStringLiteral("memo") << QStringLiteral("1234567890").repeated(1000);
        QTest::newRow("memo, many lines") << QStringLiteral("memo") << lines;
        QTest::newRow("message, one paragraph") << QStringLiteral("message") << paragraph;
        QTest::newRow("message, many lines") << QStringLiteral("message") << lines;
    }
    void viewCharacterRects()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        std::unique_ptr<TErrorBox> longBox;
        QPlainTextEdit *view = form->z_bin_do_dec;
        if (control == u"memo") {
            view->setPlainText(text);
        } else {
            longBox = std::make_unique<TErrorBox>(QStringLiteral("cisla"), text, WindowTest::closingLines, nullptr);
            longBox->show();
            QVERIFY(QTest::qWaitForWindowExposed(longBox.get()));
            view = longBox->MessageView();
        }
        const auto position = [&](int offset) { return longBox ? longBox->MessageView()->Position(offset) : offset; };
        QAccessibleTextInterface *reading = TextOf(view);
        QVERIFY(reading);
        QCOMPARE(reading->characterCount(), int(text.size()));
        QWidget *port = view->viewport();
        const QWidget *window = view->window();
        const QRect windowRect(window->mapToGlobal(QPoint()), window->size());
        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the text fits the view");
        for (const int scroll : {0, bar->maximum() / 2, bar->maximum()}) {
            bar->setValue(scroll);
            // Asked before the view paints again: a scroll is seen at once.
            std::vector<QRect> globals;
            for (int offset = 0; offset <= text.size(); ++offset)
                globals.push_back(reading->characterRect(offset));
            const QImage shown = port->grab().toImage();
            const QColor background = shown.pixelColor(0, 0);
            const auto ink = [&](QRect rect) { return Ink(shown, background, rect); };
            int inSight = 0;
            for (int offset = 0; offset <= text.size(); ++offset) {
                const QString what =
                    QStringLiteral("%1 of %2, scrolled to %3").arg(offset).arg(text.size()).arg(scroll);
                QTextCursor cursor(view->document());
                cursor.setPosition(position(offset));
                const QRect caret = view->cursorRect(cursor);
                const QRect global = globals[std::size_t(offset)];
                QVERIFY2(global.isValid(), qPrintable(what + QStringLiteral(": no rectangle")));
                const QRect rect(port->mapFromGlobal(global.topLeft()), global.size());
                if (caret.bottom() < 0 || caret.top() >= port->height()) {
                    QVERIFY2(!global.intersects(windowRect.adjusted(-1, -1, 1, 1)),
                             qPrintable(what +
                                        QStringLiteral(", out of sight (at %1, %2 in a view %3 high), is placed in the "
                                                       "window, at %4, %5")
                                            .arg(caret.left())
                                            .arg(caret.top())
                                            .arg(port->height())
                                            .arg(rect.left())
                                            .arg(rect.top())));
                    QVERIFY2((caret.bottom() < 0) == (global.bottom() < windowRect.top()),
                             qPrintable(what + QStringLiteral(", out of sight, is placed on the wrong side")));
                    continue;
                }
                ++inSight;
                QVERIFY2(rect.top() == caret.top() && rect.height() == caret.height() &&
                             std::abs(rect.left() - caret.left()) <= 1,
                         qPrintable(
                             what +
                             QStringLiteral(", in sight, is placed at %1, %2 (%3 high), not on its line at %4, %5 (%6)")
                                 .arg(rect.left())
                                 .arg(rect.top())
                                 .arg(rect.height())
                                 .arg(caret.left())
                                 .arg(caret.top())
                                 .arg(caret.height())));
                if (offset == text.size() || caret.top() < 0 || caret.bottom() >= port->height())
                    continue; // the end, or cut by an edge
                // Antialiasing may touch a pixel either side of a glyph.
                const QRect core = rect.adjusted(1, 0, -1, 0);
                if (!text[offset].isSpace()) {
                    QVERIFY2(ink(core) > 0, qPrintable(what + QStringLiteral(": no ink on ") + text[offset]));
                    // The view's own hit test, a little into the character.
                    const QPoint into(rect.left() + rect.width() / 4, rect.center().y());
                    QCOMPARE(view->cursorForPosition(into).position(), position(offset));
                } else {
                    QVERIFY2(ink(core) == 0, qPrintable(what + QStringLiteral(": ink on a blank")));
                }
            }
            QVERIFY2(inSight > 20, "hardly any character in sight");
        }
        QCOMPARE(reading->characterRect(-1), QRect());
        QCOMPARE(reading->characterRect(int(text.size()) + 1), QRect());
    }
};

int main(int argc, char *argv[]) { return WindowTest::Run<AccessibleTextTest>(argc, argv); }

#include "accessibletext_test.moc"
