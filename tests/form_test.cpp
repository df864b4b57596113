// The main window on the offscreen platform: layout, placement, keyboard, the
// append rule, the three exercises, a refused entry, and closing the window.
#include "windowtest.h"

#include "reference.h"

#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using Unit1::TForm1;
using namespace WindowTest;

namespace {

// A window built as the forms are, whose layout stores the place `stored`
// and the size `size` of its client area, framed by the window manager or not.
class PlacedForm : public TForm
{
public:
    PlacedForm(QPoint stored, QSize size, bool framed)
    {
        setWindowFlag(Qt::FramelessWindowHint, !framed);
        setProperty("Left", stored.x());
        setProperty("Top", stored.y());
        resize(size);
        Loaded();
    }
};

// The window as it is designed, written out by hand from the design and not
// from the stored layout: the one place in this test that states it, and
// there only to hold what the stored layout gives against it (layout(),
// window() and tabOrder()). Every other test takes the controls' places,
// names and texts from the form itself.
struct DesignedControl
{
    const char *row; // the name of its test row
    const char *name;
    QRect geometry;
    const char *content; // a button's caption, an entry's or a memo's text
    int tabOrder;
};
// In the stored order, which is also the creation and stacking order.
const DesignedControl designedControls[] = {
    {"Button1", "Button1", QRect(72, 8, 110, 23), "Button1", 0},
    {"Edit1", "Edit1", QRect(34, 40, 180, 23), "0", 1},
    {"left memo", "z_dec_do_bin_citaj_zdola_hore", QRect(16, 72, 240, 376), "z_dec_do_bin_citaj_zdola_hore", 2},
    {"Button3", "Button3", QRect(535, 9, 127, 22), "Button3", 3},
    {"Edit3", "Edit3", QRect(288, 40, 176, 23), "0", 4},
    {"Edit4", "Edit4", QRect(524, 39, 155, 23), "0", 5},
    {"right memo", "scita_1_10_nasobkov_cisla", QRect(504, 72, 194, 376), "scita_1_10_nasobkov_cisla", 6},
    {"Button2", "Button2", QRect(291, 11, 156, 21), "Button2", 7},
    {"middle memo", "z_bin_do_dec", QRect(272, 72, 209, 376), "z_bin_do_dec", 8},
};
// The window's caption, and its place on the screen and client area.
const char *const designedCaption = "Form1";
const QRect designedWindow(25, 163, 713, 459);

// The designed controls' names in their tab order.
QStringList DesignedTabOrder()
{
    std::vector<DesignedControl> controls(std::begin(designedControls), std::end(designedControls));
    std::sort(controls.begin(), controls.end(), [](const auto &a, const auto &b) { return a.tabOrder < b.tabOrder; });
    QStringList names;
    for (const DesignedControl &control : controls)
        names << control.name;
    return names;
}

// The exercises' working values, as a refused click must leave them.
struct WorkingValues
{
    std::int32_t cislo, zvysok;
    std::int32_t cislo_2, zvisok, bin_nasobok, cifra, cislo_visledne;
    std::int32_t cislo_3, p, sucet, nasobky, i;

    static WorkingValues Now()
    {
        namespace U = Unit1;
        return {U::cislo,          U::zvysok,  U::cislo_2, U::zvisok, U::bin_nasobok, U::cifra,
                U::cislo_visledne, U::cislo_3, U::p,       U::sucet,  U::nasobky,     U::i};
    }
    bool operator==(const WorkingValues &) const = default;
};

// How QCOMPARE shows them when they differ.
char *toString(const WorkingValues &v)
{
    return QTest::toString(QStringLiteral("cislo %1, zvysok %2; cislo_2 %3, zvisok %4, bin_nasobok %5, cifra %6, "
                                          "cislo_visledne %7; cislo_3 %8, p %9, sucet %10, nasobky %11, i %12")
                               .arg(v.cislo)
                               .arg(v.zvysok)
                               .arg(v.cislo_2)
                               .arg(v.zvisok)
                               .arg(v.bin_nasobok)
                               .arg(v.cifra)
                               .arg(v.cislo_visledne)
                               .arg(v.cislo_3)
                               .arg(v.p)
                               .arg(v.sucet)
                               .arg(v.nasobky)
                               .arg(v.i));
}

} // namespace

class FormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    QWidget *Control(const QString &name) const { return form->findChild<QWidget *>(name); }

    QPushButton *Button(int column) const { return WindowTest::Button(form.get(), column); }
    TEdit *Edit(int column) const { return WindowTest::Edit(form.get(), column); }
    TMemo *Memo(int column) const { return WindowTest::Memo(form.get(), column); }
    QStringList Click(int column, const QString &entry) { return WindowTest::Click(form.get(), column, entry); }

    // Puts the caret at the end of the memo and types a line break and "ab";
    // returns what the memo held before.
    static QString TypeLine(TMemo *memo)
    {
        const QString initial = memo->toPlainText();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "ab");
        return initial;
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

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("content");
        for (const DesignedControl &control : designedControls)
            QTest::newRow(control.row) << control.name << control.geometry << control.content;
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, content);

        QWidget *control = Control(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), form.get());
        QCOMPARE(control->geometry(), geometry);
        if (auto *button = qobject_cast<QPushButton *>(control)) {
            QCOMPARE(button->text(), content);
            QVERIFY(!button->isDefault() && !button->autoDefault());
        } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            QCOMPARE(edit->text(), content);
            QVERIFY(!edit->isReadOnly());
            QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
        } else {
            auto *memo = qobject_cast<QPlainTextEdit *>(control);
            QVERIFY(memo);
            QCOMPARE(memo->toPlainText(), content);
            QVERIFY(!memo->isReadOnly());
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY(memo->tabChangesFocus());
        }
    }

    void window()
    {
        QCOMPARE(form->windowTitle(), QString(designedCaption));
        QCOMPARE(form->pos(), designedWindow.topLeft());
        QCOMPARE(form->size(), designedWindow.size());
        QVERIFY(form->windowFlags() & Qt::WindowMinMaxButtonsHint);
        // The first in the tab order has the keyboard.
        QCOMPARE(QApplication::focusWidget(), Control(DesignedTabOrder().first()));

        QStringList stacking, designed;
        for (QObject *child : form->children())
            if (child->isWidgetType())
                stacking << child->objectName();
        for (const DesignedControl &control : designedControls)
            designed << control.name;
        QCOMPARE(stacking, designed);

        // Controls keep their places when the window grows.
        const QRect memo = form->z_bin_do_dec->geometry();
        form->resize(1200, 900);
        QCOMPARE(form->z_bin_do_dec->geometry(), memo);
    }

    // Where a form goes: the place its layout stores where the window, in
    // its frame, fits within the available area of the screen that holds that
    // place; elsewhere moved up or left just as far as it has to, but never
    // past the area's top-left corner. The frame is known once the window is
    // on the screen, and the window is then put where that frame needs (until
    // then a title bar is taken for it); from then on it stays where it is.
    // Here the screens are those of offscreenScreens, and the platform's frame
    // is 2 pixels all round, or none for a frameless window.
    void placement_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QPoint>("placed"); // the frame's top-left corner
        // On the screen of 800 x 800 pixels at 0, 0.
        QTest::newRow("fits") << QPoint(25, 163) << QSize(713, 459) << true << QPoint(25, 163);
        QTest::newRow("fits to the pixel") << QPoint(25, 163) << QSize(771, 633) << true << QPoint(25, 163);
        QTest::newRow("a pixel too tall") << QPoint(25, 163) << QSize(713, 634) << true << QPoint(25, 162);
        QTest::newRow("a pixel too wide") << QPoint(25, 163) << QSize(772, 459) << true << QPoint(24, 163);
        QTest::newRow("too tall") << QPoint(25, 163) << QSize(713, 700) << true << QPoint(25, 96);
        QTest::newRow("too wide") << QPoint(25, 163) << QSize(790, 459) << true << QPoint(6, 163);
        QTest::newRow("too tall, frameless") << QPoint(25, 163) << QSize(713, 700) << false << QPoint(25, 100);
        QTest::newRow("larger than the screen") << QPoint(25, 163) << QSize(900, 900) << true << QPoint(0, 0);
        // On the screen of 1024 x 600 pixels at 800, 100.
        QTest::newRow("fits, second screen") << QPoint(825, 263) << QSize(713, 300) << true << QPoint(825, 263);
        QTest::newRow("too tall, second screen") << QPoint(825, 263) << QSize(713, 459) << true << QPoint(825, 237);
        QTest::newRow("larger than the second screen")
            << QPoint(825, 263) << QSize(1100, 700) << true << QPoint(800, 100);
    }
    void placement()
    {
        QFETCH(QPoint, stored);
        QFETCH(QSize, size);
        QFETCH(bool, framed);
        QFETCH(QPoint, placed);
        QVERIFY2(QGuiApplication::screenAt(stored),
                 "no screen at the stored place: the test's own screens are not in use");

        PlacedForm window(stored, size, framed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.frameGeometry().topLeft(), placed);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.frameGeometry().size() - size, framed ? QSize(4, 4) : QSize(0, 0));

        // The user makes the window larger than the screen, and it is exposed
        // again; then another window comes up.
        int exposures = 0;
        BeforeEachEvent counting(window.windowHandle(),
                                 [&exposures](QEvent *event) { exposures += event->type() == QEvent::Expose; });
        window.resize(size + QSize(1000, 1000));
        QTRY_VERIFY(exposures > 0);
        QCOMPARE(window.frameGeometry().topLeft(), placed);
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCOMPARE(window.frameGeometry().topLeft(), placed);
    }

    void tabOrder()
    {
        // From the first, round to the first again.
        QStringList expected = DesignedTabOrder();
        expected << expected.takeFirst();
        QStringList visited;
        for (int step = 0; step < expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    void tabIntoEntrySelectsAll()
    {
        form->Edit1->setText("123");
        QTest::keyClick(form->Button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QTest::keyClicks(form->Edit1, "5");
        QCOMPARE(form->Edit1->text(), QStringLiteral("5"));
    }

    // Text pasted or dropped into an entry is cut at its first line break;
    // what stood around the caret stays, a selection is replaced. Each text
    // goes through the real clipboard (or a drop) by each way in.
    void pasteTakesTheFirstLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        struct Case
        {
            const char *name;
            QString before;
            int start, length;
            QString pasted, after;
        };
        const Case cases[] = {
            {"LF at the end", "", 0, 0, "165\n", "165"},
            {"CRLF at the end", "", 0, 0, "165\r\n", "165"},
            {"CR at the end", "", 0, 0, "165\r", "165"},
            {"three lines", "", 0, 0, "12\n34\nabc", "12"},
            {"empty first line", "", 0, 0, "\n5", ""},
            {"CR inside", "", 0, 0, "a\rb", "a"},
            {"LF before CR", "", 0, 0, "7\n8\r9", "7"},
            {"no line break", "", 0, 0, "165", "165"},
            {"at the caret", "ab", 1, 0, "12\n34", "a12b"},
            {"over a selection", "abc", 1, 1, "X\r\nY", "aXc"},
            {"empty first line over a selection", "abc", 1, 1, "\nY", "ac"},
        };
        for (const char *how : {"Ctrl+V", "Shift+Insert", "menu", "drop"}) {
            for (const Case &c : cases) {
                // A drop puts the caret where it lands, clearing the selection.
                if (QByteArray(how) == "drop" && c.length > 0)
                    continue;
                QTest::addRow("%s, %s", how, c.name) << how << c.before << c.start << c.length << c.pasted << c.after;
            }
        }
    }
    void pasteTakesTheFirstLine()
    {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, pasted);
        QFETCH(QString, after);

        TEdit *edit = form->Edit1;
        edit->setFocus();
        edit->setText(before);
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(selectionStart);
        QMimeData dropped;
        if (how == "drop") {
            // As a drag from elsewhere arrives: it enters, then drops at the caret.
            dropped.setText(pasted);
            const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            QVERIFY(drop.isAccepted());
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            QCOMPARE(QGuiApplication::clipboard()->text(), pasted);
            if (how == "Ctrl+V") {
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else if (how == "Shift+Insert") {
                QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
            } else {
                QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(edit, &click);
                auto *menu = edit->findChild<QMenu *>();
                QVERIFY(menu);
                QAction *paste = nullptr;
                for (QAction *action : menu->actions())
                    if (action->text().startsWith(QStringLiteral("&Paste")))
                        paste = action;
                QVERIFY(paste && paste->isEnabled());
                paste->trigger();
                menu->close();
            }
        }
        QCOMPARE(edit->text(), after);
        QCOMPARE(edit->Text(), after.toStdString());
        // The caret stands right after what was put in.
        QCOMPARE(edit->cursorPosition(), int(after.size() - (before.size() - selectionStart - selectionLength)));
    }

    void memoKeys()
    {
        TMemo *memo = form->z_bin_do_dec;
        const QString initial = TypeLine(memo);
        QCOMPARE(memo->toPlainText(), initial + "\nab");
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        QCOMPARE(memo->toPlainText(), initial + "\nab");
    }

    // Enter with Shift or Ctrl breaks the line as Enter does, so that the next
    // appended value stands right under the typed line.
    void memoEnterWithModifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Enter")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Shift+keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
    }
    void memoEnterWithModifiers()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TMemo *memo = form->z_bin_do_dec;
        const QString initial = TypeLine(memo);
        QTest::keyClick(memo, Qt::Key(key), modifiers);
        QCOMPARE(memo->document()->blockCount(), 3);
        form->Edit3->setText("1011");
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(memo->toPlainText(), initial + "\nab\n1011 cislo_2\n11 visledok\n");
        QVERIFY(!memo->document()->toRawText().contains(QChar::LineSeparator));
    }

    // Only Enter is the memo's own: any other key pressed with Shift or Ctrl
    // does what it does in a plain QPlainTextEdit holding the same text.
    void memoOtherKeysWithModifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        QTest::newRow("Shift+A, a capital") << int(Qt::Key_A) << shift << "A";
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << shift << " ";
        QTest::newRow("Shift+keypad 7") << int(Qt::Key_7) << (shift | Qt::KeypadModifier) << "7";
        QTest::newRow("Ctrl+A, everything selected") << int(Qt::Key_A) << ctrl << "\x01";
        QTest::newRow("Shift+Left, a letter selected") << int(Qt::Key_Left) << shift << "";
        QTest::newRow("Ctrl+Left, a word back") << int(Qt::Key_Left) << ctrl << "";
        QTest::newRow("Ctrl+Shift+Home, selected to the start") << int(Qt::Key_Home) << (ctrl | shift) << "";
        QTest::newRow("Ctrl+Backspace, a word deleted") << int(Qt::Key_Backspace) << ctrl << "";
    }
    void memoOtherKeysWithModifiers()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        const QString before = form->z_bin_do_dec->toPlainText() + "\nab cd";
        QPlainTextEdit plain(form.get());
        plain.setGeometry(form->z_bin_do_dec->geometry());
        plain.setTabChangesFocus(true);
        plain.show();
        for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(form->z_bin_do_dec), &plain}) {
            edit->setPlainText(before);
            edit->moveCursor(QTextCursor::End);
            edit->setFocus();
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, modifiers);
        }
        const QTextCursor memo = form->z_bin_do_dec->textCursor();
        QCOMPARE(form->z_bin_do_dec->toPlainText(), plain.toPlainText());
        QCOMPARE(memo.position(), plain.textCursor().position());
        QCOMPARE(memo.anchor(), plain.textCursor().anchor());
        // The key did something.
        QVERIFY(plain.toPlainText() != before || memo.position() != before.size() || memo.hasSelection());
    }

    void append_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("under the initial line") << "name"
                                                << "name\n7\n";
        QTest::newRow("under an unfinished typed line") << "name\nabc"
                                                        << "name\nabc\n7\n";
        QTest::newRow("under a one-character typed line") << "name\nx"
                                                          << "name\nx\n7\n";
        QTest::newRow("after a line break") << "name\n"
                                            << "name\n7\n";
        QTest::newRow("typed empty lines stay") << "name\n\n\n"
                                                << "name\n\n\n7\n";
        QTest::newRow("emptied memo") << ""
                                      << "7\n";
    }
    void append()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TMemo *memo = form->z_bin_do_dec;
        memo->setPlainText(before);
        memo->moveCursor(QTextCursor::Start);
        memo->Lines->Append("7");
        QCOMPARE(memo->toPlainText(), after);
        // The insertion point ends right after the inserted text.
        QCOMPARE(memo->textCursor().position(), after.size());
        QVERIFY(!memo->textCursor().hasSelection());
        // A program's append is not undoable.
        QVERIFY(!memo->document()->isUndoAvailable());
    }

    // What the user sees, not only what the document holds: once the memo is
    // full, every click leaves its last line in view, and its scroll range
    // follows the text.
    void lastLineStaysInView()
    {
        TMemo *memo = Memo(1);
        const auto lastLineShown = [memo] {
            QTextCursor end(memo->document());
            end.movePosition(QTextCursor::End);
            const QRect caret = memo->cursorRect(end);
            const QScrollBar *bar = memo->verticalScrollBar();
            return memo->viewport()->rect().contains(caret) && bar->maximum() > 0 && bar->value() == bar->maximum();
        };
        for (int click = 1; click <= 5; ++click) {
            // 32 lines a click: the memo is full from the first one on.
            QCOMPARE(Click(1, "-2147483648").size(), 32);
            QTRY_VERIFY2_WITH_TIMEOUT(lastLineShown(), qPrintable(QStringLiteral("after click %1").arg(click)), 2000);
        }
        // After typing at the top, the next click still brings its lines into view.
        memo->moveCursor(QTextCursor::Start);
        QTRY_VERIFY(memo->verticalScrollBar()->value() == 0);
        QCOMPARE(Click(1, "1").size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(lastLineShown(), 2000);
    }

    void typingStaysUndoable()
    {
        TMemo *memo = form->z_bin_do_dec;
        const QString initial = memo->toPlainText();
        memo->Lines->Append("1");
        memo->setFocus();
        QTest::keyClicks(memo, "x");
        QVERIFY(memo->document()->isUndoAvailable());
        memo->undo();
        QCOMPARE(memo->toPlainText(), initial + "\n1\n");
    }

    // The table of clicks that the end-to-end tests read too.
    void columns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");
        QFile table(QStringLiteral(":/clicks.tsv"));
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        QSet<int> columns;
        while (!table.atEnd()) {
            QString row = QString::fromUtf8(table.readLine());
            if (row.endsWith(u'\n'))
                row.chop(1);
            if (row.isEmpty() || row.startsWith(u'#'))
                continue;
            const QStringList fields = row.split(u'\t');
            QVERIFY2(fields.size() >= 4, qPrintable(row));
            QTest::newRow(qPrintable(fields[0])) << fields[1].toInt() << fields[2] << fields.mid(3);
            columns << fields[1].toInt();
        }
        QCOMPARE(columns, (QSet<int>{1, 2, 3}));
    }
    void columns()
    {
        QFETCH(int, column);
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        QCOMPARE(Click(column, entry), lines);
        // A second click appends the same block again, under the first.
        QCOMPARE(Click(column, entry), lines);
    }

    // The table and the plain reference reading hold each other to account,
    // row by row: the reference reads the row's entry and works out the lines
    // of its column, which are the row's.
    void clicksAsTheReferenceHasThem_data() { columns_data(); }
    void clicksAsTheReferenceHasThem()
    {
        QFETCH(int, column);
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        const std::optional<std::int32_t> value = Reference::StrToInt(entry.toStdString());
        QVERIFY2(value, "the reference refuses the entry");
        QCOMPARE(QString::fromStdString(Reference::ExpectedLines(column, *value)).split(u'\n', Qt::SkipEmptyParts),
                 lines);
    }

    void refusedEntry_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("entry");
        QTest::newRow("letters") << 1 << "abc";
        QTest::newRow("empty") << 1 << "";
        QTest::newRow("trailing blank") << 1 << "101 ";
        QTest::newRow("out of range") << 1 << "2147483648";
        QTest::newRow("markup and placeholders") << 1 << "<b>%1</b>";
        QTest::newRow("middle, too long for 32 bits") << 2 << "11111111111";
        QTest::newRow("middle, trailing blank") << 2 << "101 ";
        QTest::newRow("right, letters") << 3 << "abc";
        QTest::newRow("right, decimal point") << 3 << "1.5";
        // Set by the program, a line break stays in the entry and is refused.
        QTest::newRow("line break at the end") << 1 << "165\n";
        QTest::newRow("middle, CRLF inside") << 2 << "1\r\n0";
    }
    void refusedEntry()
    {
        QFETCH(int, column);
        QFETCH(QString, entry);
        // What a refused click leaves: the working values as the last click
        // left them, but for those set before the conversion.
        Click(column, "7");
        WorkingValues valuesBefore = WorkingValues::Now();
        const QString memoBefore = Memo(column)->toPlainText();

        // The box's text names the entry as it was typed (its looks are the
        // error box test's).
        QVERIFY(ClickIntoBox(form.get(), column, entry, QDialogButtonBox::Ok,
                             [&](TErrorBox *box) { QCOMPARE(box->Text(), BoxText(Refused(entry))); }));

        // OK: everything as it was, and the program goes on.
        QVERIFY(!Application->Terminated());
        QVERIFY(form->isVisible());
        QCOMPARE(Edit(column)->text(), entry);
        QVERIFY(Memo(column)->toPlainText().startsWith(memoBefore));
        if (column == 2) {
            // Set before the conversion.
            valuesBefore.zvisok = 0;
            valuesBefore.bin_nasobok = 1;
            valuesBefore.cifra = 0;
            valuesBefore.cislo_visledne = 0;
        }
        QCOMPARE(WorkingValues::Now(), valuesBefore);
        QTRY_COMPARE(QApplication::focusWidget(), Button(column));
        QVERIFY(!Click(column, "2").isEmpty());
    }

    // Closing the main form ends the program; closing another form does not.
    void closingTheMainFormEndsTheProgram()
    {
        ApplicationForms::Make();
        ApplicationForms::second->show();
        QVERIFY(QTest::qWaitForWindowExposed(ApplicationForms::second));
        ApplicationForms::second->close();
        QVERIFY(!Application->Terminated());
        form->close();
        QVERIFY(!Application->Terminated());

        Unit1::Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Unit1::Form1));
        QVERIFY(Unit1::Form1->close());
        QVERIFY(Application->Terminated());
    }
};

int main(int argc, char *argv[]) { return WindowTest::Run<FormTest>(argc, argv); }

#include "form_test.moc"
