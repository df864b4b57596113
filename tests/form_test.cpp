// The main window on the offscreen platform: layout, keyboard, the append rule,
// the three exercises and the error box.
#include "app/application.h"
#include "app/errorbox.h"
#include "convert/convert.h"
#include "ui/unit1.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using Unit1::TForm1;

namespace {

// Answers the next error box with a click on `button` once it is up, after
// letting `inspect` look at it.
void AnswerNextBox(QDialogButtonBox::StandardButton button, std::function<void(TErrorBox *)> inspect = {})
{
    QTimer::singleShot(0, [button, inspect] {
        auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget());
        QVERIFY2(box, "no modal box");
        if (inspect)
            inspect(box);
        QTest::mouseClick(box->Button(button), Qt::LeftButton);
    });
}

QString BoxText(const QString &entry)
{
    return '"' + entry + "\" is an invalid integer.\n\n"
                         "Press OK to ignore and risk data corruption.\n"
                         "Press Cancel to kill the program.";
}


// The label that holds the box's closing lines.
QLabel *ClosingLines(TErrorBox *box)
{
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text().startsWith("Press OK"))
            return label;
    }
    return nullptr;
}

// Turns the mouse wheel one notch down over the message.
void TurnWheel(TMessageView *view)
{
    const QPoint at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

// What the message view shows: the lines wholly in sight, top to bottom, each
// as it reads (a line that ends a paragraph ends with its line break), and the
// document positions from the start of the first to the end of the last. The
// view may show a line above them in part.
struct InSight
{
    int first = 0;
    int last = 0;
    QStringList lines;
    QString Text() const { return lines.join(QString()); }
};

InSight Shown(const TMessageView *view)
{
    const QRect area = view->viewport()->rect();
    const auto inside = [area](const QRect &caret) {
        return caret.top() >= area.top() && caret.bottom() <= area.bottom() && caret.left() >= area.left() &&
               caret.left() <= area.right() + 1;
    };
    const int end = view->document()->characterCount() - 1;
    QTextCursor at = view->cursorForPosition(QPoint(0, 0));
    InSight shown;
    shown.first = shown.last = at.position();
    int lineStart = at.position();
    QRect line = view->cursorRect(at);
    bool whole = inside(line);
    // Caret places on one line share its top.
    for (int position = lineStart + 1;; ++position) {
        QRect caret;
        if (position <= end) {
            at.setPosition(position);
            caret = view->cursorRect(at);
        }
        if (position <= end && caret.top() == line.top()) {
            whole = whole && inside(caret);
            continue;
        }
        if (whole) {
            if (shown.lines.isEmpty())
                shown.first = lineStart;
            shown.last = std::min(position, end);
            shown.lines << view->Between(lineStart, shown.last);
        } else if (!shown.lines.isEmpty() || line.top() >= area.top()) {
            break;
        }
        if (position > end)
            break;
        lineStart = position;
        line = caret;
        whole = inside(caret);
    }
    return shown;
}

// Where the lines of `paragraph` start when it is wrapped in the font, with
// the wrapping and at the width (its viewport's) of the message view's text:
// each line as long as the width allows, from where the one before it ends.
// Each line is laid out on its own: laid out in one go, a paragraph of
// thousands of emoji breaks a line now and then a character earlier than the
// same characters do on a line of their own.
QList<qsizetype> LineStarts(const TMessageView *view, const QString &paragraph)
{
    const QTextDocument *document = view->document();
    const qreal width = view->viewport()->width() - 2 * document->documentMargin();
    QList<qsizetype> starts;
    for (qsizetype start = 0; start < paragraph.size();) {
        starts << start;
        // Far more than a line holds.
        QTextLayout rest(paragraph.mid(start, 1000), document->defaultFont());
        rest.setTextOption(document->defaultTextOption());
        rest.beginLayout();
        QTextLine line = rest.createLine();
        line.setLineWidth(width);
        rest.endLayout();
        start += std::max(1, line.textLength());
    }
    return starts;
}

// Whether the message view has cut all the pieces of a message of one
// paragraph again: each of them then starts where a line of the whole
// paragraph starts.
bool AllCut(const TMessageView *view, const QList<qsizetype> &lineStarts)
{
    for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
        if (!std::binary_search(lineStarts.begin(), lineStarts.end(), view->Offset(block.position())))
            return false;
    }
    return true;
}

// Calls `check` with every event `object` receives, before the object and
// the event filters installed before this one see it, for as long as it lives.
class BeforeEachEvent : public QObject
{
public:
    BeforeEachEvent(QObject *object, std::function<void(QEvent *)> check)
        : object_(object), check_(std::move(check))
    {
        object_->installEventFilter(this);
    }
    ~BeforeEachEvent() override
    {
        if (object_)
            object_->removeEventFilter(this);
    }

private:
    bool eventFilter(QObject *, QEvent *event) override
    {
        check_(event);
        return false;
    }

    QPointer<QObject> object_;
    std::function<void(QEvent *)> check_;
};

// The screens of the offscreen platform in this test: one of 800 x 800 pixels
// at 0, 0, where the tests' forms open, and one of 1024 x 600 beside it that
// starts lower down.
const char offscreenScreens[] = R"({
    "screens": [
        {"name": "main", "x": 0, "y": 0, "width": 800, "height": 800},
        {"name": "beside", "x": 800, "y": 100, "width": 1024, "height": 600}
    ]
})";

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

} // namespace

class FormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    QWidget *Control(const QString &name) const { return form->findChild<QWidget *>(name); }

    // The controls of column 1 (left), 2 (middle) or 3 (right).
    QPushButton *Button(int column) const
    {
        return std::array{form->Button1, form->Button2, form->Button3}.at(column - 1);
    }
    TEdit *Edit(int column) const { return std::array{form->Edit1, form->Edit3, form->Edit4}.at(column - 1); }
    TMemo *Memo(int column) const
    {
        return std::array{form->z_dec_do_bin_citaj_zdola_hore, form->z_bin_do_dec, form->scita_1_10_nasobkov_cisla}
            .at(column - 1);
    }

    static std::array<std::int32_t, 12> WorkingValues()
    {
        using namespace Unit1;
        return {cislo, zvysok, cislo_2, zvisok, bin_nasobok, cifra, cislo_visledne, cislo_3, p, sucet, nasobky, i};
    }

    // Types `entry` into the column's entry, clicks its button, and returns the
    // lines the click appended to its memo.
    QStringList Click(int column, const QString &entry)
    {
        TMemo *memo = Memo(column);
        const QString before = memo->toPlainText();
        Edit(column)->setText(entry);
        QTest::mouseClick(Button(column), Qt::LeftButton);
        // Whatever the memo held stays as it was, above the new lines.
        const QString after = memo->toPlainText();
        if (!after.startsWith(before))
            return {"memo changed above the new lines"};
        return after.mid(before.size()).split(u'\n', Qt::SkipEmptyParts);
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

        bool shown = false;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
            QCOMPARE(sizesOf(box->windowIcon()), (QList<int>{16, 32, 48, 64, 128, 256}));
            for (const int size : {16, 32, 48, 64, 128, 256})
                QVERIFY2(drawnFor(box->windowIcon(), size), qPrintable(QString::number(size)));
        });
        Click(1, "x");
        QVERIFY(shown);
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
        QTest::newRow("larger than the second screen") << QPoint(825, 263) << QSize(1100, 700) << true
                                                       << QPoint(800, 100);
    }
    void placement()
    {
        QFETCH(QPoint, stored);
        QFETCH(QSize, size);
        QFETCH(bool, framed);
        QFETCH(QPoint, placed);
        QVERIFY2(QGuiApplication::screenAt(stored), "no screen at the stored place: the test's own screens are not in use");

        PlacedForm window(stored, size, framed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.frameGeometry().topLeft(), placed);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.frameGeometry().size() - size, framed ? QSize(4, 4) : QSize(0, 0));

        // The user makes the window larger than the screen, and it is exposed
        // again; then another window comes up.
        int exposures = 0;
        BeforeEachEvent counting(window.windowHandle(), [&exposures](QEvent *event) {
            exposures += event->type() == QEvent::Expose;
        });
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
        const QString initial = memo->toPlainText();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "ab");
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
        QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Return)
                                          << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter)
                                            << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter)
                                           << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
    }
    void memoEnterWithModifiers()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TMemo *memo = form->z_bin_do_dec;
        const QString initial = memo->toPlainText();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "ab");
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
        QTest::newRow("under the initial line") << "name" << "name\n7\n";
        QTest::newRow("under an unfinished typed line") << "name\nabc" << "name\nabc\n7\n";
        QTest::newRow("under a one-character typed line") << "name\nx" << "name\nx\n7\n";
        QTest::newRow("after a line break") << "name\n" << "name\n7\n";
        QTest::newRow("typed empty lines stay") << "name\n\n\n" << "name\n\n\n7\n";
        QTest::newRow("emptied memo") << "" << "7\n";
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
        std::array<std::int32_t, 12> valuesBefore = WorkingValues();
        const QString memoBefore = Memo(column)->toPlainText();

        bool shown = false;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
            // The executable's name, not the window's caption.
            QCOMPARE(box->windowTitle(), QStringLiteral("form_test"));
            const int iconSize = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
            QCOMPARE(box->Icon()->pixmap().toImage(),
                     box->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize).toImage());
            QCOMPARE(box->Text(), BoxText(entry));
            QCOMPARE(box->findChildren<QPushButton *>().size(), 2);
            QCOMPARE(box->Button(QDialogButtonBox::Ok)->text(), QStringLiteral("&OK"));
            QVERIFY(box->Button(QDialogButtonBox::Cancel));
            QVERIFY(box->Button(QDialogButtonBox::Ok)->isDefault());
            QCOMPARE(box->focusWidget(), box->Button(QDialogButtonBox::Ok));
            QVERIFY(box->isModal());
        });
        QVERIFY(Click(column, entry).isEmpty());
        QVERIFY(shown);

        // OK: everything as it was, and the program goes on.
        QVERIFY(!Application->Terminated());
        QVERIFY(form->isVisible());
        QCOMPARE(Edit(column)->text(), entry);
        QVERIFY(Memo(column)->toPlainText().startsWith(memoBefore));
        if (column == 2) {
            // zvisok, bin_nasobok, cifra and cislo_visledne are set before the conversion.
            valuesBefore[3] = 0;
            valuesBefore[4] = 1;
            valuesBefore[5] = 0;
            valuesBefore[6] = 0;
        }
        QCOMPARE(WorkingValues(), valuesBefore);
        QTRY_COMPARE(QApplication::focusWidget(), Button(column));
        QVERIFY(!Click(column, "2").isEmpty());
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
        bool shown = false;
        AnswerNextBox(answer, [&](TErrorBox *box) {
            shown = true;
            const QRect screen = box->screen()->availableGeometry();
            QVERIFY2(screen.contains(box->frameGeometry()), "box off the screen");
            QCOMPARE(box->Text(), BoxText(entry));
            const std::array<QWidget *, 4> parts{ClosingLines(box), box->MessageView(),
                                                 box->Button(QDialogButtonBox::Ok),
                                                 box->Button(QDialogButtonBox::Cancel)};
            for (const QWidget *part : parts) {
                QVERIFY(part->isVisible() && part->isEnabled());
                QVERIFY2(box->rect().contains(QRect(part->mapTo(box, QPoint(0, 0)), part->size())), "out of the box");
                QVERIFY2(screen.contains(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())), "off the screen");
            }

            const QString message = '"' + entry + "\" is an invalid integer.";
            TMessageView *view = box->MessageView();
            QCOMPARE(view->verticalScrollBar()->isVisible(), scrolls);
            if (!scrolls) {
                // Nothing moves under the wheel.
                TurnWheel(view);
            }
            const InSight first = Shown(view);
            QVERIFY(first.lines.size() > 1);
            QCOMPARE(first.first, 0);
            // Read on page by page: each page starts where the last ended, or
            // above, and ends further on; no line shows what the message
            // does not hold (an empty line reads as its line break).
            QString read = first.Text();
            int last = first.last;
            QVERIFY(!first.lines.contains(QString()));
            for (int page = 1; last < view->document()->characterCount() - 1 && page <= 1000; ++page) {
                QTest::keyClick(view, Qt::Key_PageDown);
                const InSight next = Shown(view);
                QVERIFY2(next.first <= last && next.last > last, qPrintable(QStringLiteral("page %1").arg(page)));
                QVERIFY2(!next.lines.contains(QString()), qPrintable(QStringLiteral("page %1").arg(page)));
                read += view->Between(last, next.last);
                last = next.last;
            }
            QCOMPARE(read, message);
            // The closing lines stay where they were.
            QCOMPARE(ClosingLines(box)->text(), QStringLiteral("Press OK to ignore and risk data corruption.\n"
                                                               "Press Cancel to kill the program."));
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
        QCOMPARE(Application->Terminated(), answer == QDialogButtonBox::Cancel);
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
        bool shown = false;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
            TMessageView *view = box->MessageView();
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box->Button(QDialogButtonBox::Cancel));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), view);
            const InSight top = Shown(view);
            QVERIFY(!top.Text().contains(u'9'));

            if (how == "Ctrl+End") {
                QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            } else {
                // One notch moves the text up by some lines.
                const auto turn = [view] { TurnWheel(view); };
                turn();
                const InSight next = Shown(view);
                QVERIFY(next.first > top.first && next.first <= top.last);
                QScrollBar *bar = view->verticalScrollBar();
                for (int notch = 0; bar->value() < bar->maximum() && notch < 10000; ++notch)
                    turn();
            }
            const InSight end = Shown(view);
            QVERIFY2(end.Text().endsWith("79\" is an invalid integer."), qPrintable(end.Text().right(80)));
            QCOMPARE(end.last, view->document()->characterCount() - 1);
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
        QVERIFY(!Application->Terminated());
    }

    // Right-to-left letters read right to left, on lines that run left to
    // right as the box does, also in the pieces of a long message that start
    // among them: the Latin letters after them stand to their right.
    void errorBoxRightToLeft()
    {
        const QString entry = QStringLiteral("\u05D0\u05D1\u05D2").repeated(1000) + "ab";
        bool shown = false;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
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
            QVERIFY2(last.left() < before.left(), qPrintable(QStringLiteral("%1 %2").arg(last.left()).arg(before.left())));
            QVERIFY2(ab.left() > before.left(), qPrintable(QStringLiteral("%1 %2").arg(ab.left()).arg(before.left())));
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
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
        QTest::newRow("O in a long message") << QString(30000, u'7') << 2 << int(Qt::Key_O)
                                             << Qt::KeyboardModifiers() << true;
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
        bool shown = false;
        bool acted = false; // a button went down, or the box went
        QString answer;     // the button that went down last
        QString keyboard;   // the class that has the keyboard

        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = true;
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
                QMetaObject::invokeMethod(box, [&queuedAfterTheKey] { queuedAfterTheKey = true; },
                                          Qt::QueuedConnection);
                const bool reached = QTest::qWaitFor([&queuedAfterTheKey] { return queuedAfterTheKey; }, 5000);
                acted = !reached || !answer.isEmpty() || !box->isVisible();
            }
            if (box->isVisible())
                QTest::mouseClick(box->Button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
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
        const QString message = '"' + entry + "\" is an invalid integer.";
        bool shown = false;
        QString all;
        QString selected;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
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
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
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
        bool shown = false;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
            TMessageView *view = box->MessageView();
            const auto sevens = [](const InSight &shown) {
                QList<int> lengths;
                for (const QString &line : shown.lines) {
                    if (line.count(u'7') == line.size())
                        lengths << int(line.size());
                }
                return lengths;
            };
            const QList<int> top = sevens(Shown(view));
            QVERIFY(top.size() > 5);
            const int full = top.first();
            const auto allFull = [&] { return sevens(Shown(view)) == QList<int>(sevens(Shown(view)).size(), full); };
            QVERIFY(allFull());
            const QList<qsizetype> lineStarts = LineStarts(view, '"' + entry + "\" is an invalid integer.");
            QVERIFY2(QTest::qWaitFor([&] { return AllCut(view, lineStarts); }, 20000), "the pieces were never all cut");
            int pages = 1;
            for (;;) {
                const int last = Shown(view).last;
                QTest::keyClick(view, Qt::Key_PageDown);
                if (Shown(view).last == last)
                    break;
                QVERIFY2(allFull(), qPrintable(QStringLiteral("page %1").arg(pages)));
                ++pages;
            }
            QVERIFY(pages > 5);
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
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
        const QString message = '"' + entry + "\" is an invalid integer.";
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
        bool shown = false;
        bool cut = false;
        int broken = 0;
        AnswerNextBox(QDialogButtonBox::Ok, [&](TErrorBox *box) {
            shown = true;
            TMessageView *view = box->MessageView();
            QVERIFY2(Shown(view).last < view->document()->characterCount() - 1, "nothing left to cut with the box up");
            const auto wrong = [&] { return halvesApart(view) != 0 || box->Text() != BoxText(entry); };
            broken += wrong();
            BeforeEachEvent watch(view, [&](QEvent *) { broken += wrong(); });
            const QList<qsizetype> lineStarts = LineStarts(view, '"' + entry + "\" is an invalid integer.");
            cut = QTest::qWaitFor([&] { return AllCut(view, lineStarts); }, 20000);
            broken += wrong();
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
        QVERIFY2(cut, "the pieces were never all cut");
        QCOMPARE(broken, 0);
    }

    // The error box's first line: the error's message with a full stop added
    // unless it ends with one; "Out of memory" for exhausted memory, and
    // "Unknown error" for what is not a standard exception.
    void errorMessages()
    {
        using namespace std::string_literals;
        const struct
        {
            const char *name;
            std::function<void()> raise;
            QString firstLine;
        } rows[] = {
            {"standard exception", [] { throw std::runtime_error("Disk full"); }, "Disk full."},
            {"already a full stop", [] { throw std::runtime_error("Disk full."); }, "Disk full."},
            {"ellipsis", [] { throw std::runtime_error("Wait..."); }, "Wait..."},
            {"question mark", [] { throw std::runtime_error("Why?"); }, "Why?."},
            {"full stop inside", [] { throw std::runtime_error("a.b"); }, "a.b."},
            {"only a full stop", [] { throw std::runtime_error("."); }, "."},
            {"empty", [] { throw std::runtime_error(""); }, ""},
            {"own error with a NUL", [] { throw Exception("a\0b"s); }, QString::fromUtf8("a\0b.", 4)},
            {"conversion error", [] { StrToInt("12a"); }, "\"12a\" is an invalid integer."},
            {"memory", [] { throw std::bad_alloc(); }, "Out of memory."},
            {"not a standard exception", [] { throw 42; }, "Unknown error."},
        };
        for (const auto &row : rows) {
            QString text;
            AnswerNextBox(QDialogButtonBox::Ok, [&text](TErrorBox *box) { text = box->Text(); });
            try {
                row.raise();
            } catch (...) {
                Application->HandleException(form.get());
            }
            QVERIFY2(text.startsWith(row.firstLine + "\n\nPress OK"), qPrintable(QString(row.name) + ": " + text));
            QCOMPARE(text, row.firstLine + "\n\nPress OK to ignore and risk data corruption.\n"
                                           "Press Cancel to kill the program.");
            QVERIFY(!Application->Terminated());
        }
    }

    // Events that reach no form's handler: an error thrown while one is
    // delivered is reported in the box too, and after OK the program goes on
    // and the next event is delivered.
    void errorsInAnyEventAreReported()
    {
        QString text;
        bool after = false;
        QMetaObject::invokeMethod(
            form.get(),
            [&text] {
                AnswerNextBox(QDialogButtonBox::Ok, [&text](TErrorBox *box) { text = box->Text(); });
                throw std::runtime_error("Thrown by a queued call");
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(form.get(), [&after] { after = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(after);
        QVERIFY(text.startsWith("Thrown by a queued call.\n\nPress OK"));
        QVERIFY(!Application->Terminated());
        QVERIFY(form->isVisible());

        // Thrown from a widget's own event handler, not a standard exception.
        text.clear();
        AnswerNextBox(QDialogButtonBox::Ok, [&text](TErrorBox *box) { text = box->Text(); });
        struct Thrower : QObject
        {
            bool event(QEvent *) override { throw 7; }
        } thrower;
        QEvent event(QEvent::User);
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
        QVERIFY(text.startsWith("Unknown error.\n\nPress OK"));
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
        ApplicationForms();
        TForm1 *main = Unit1::Form1;
        QCOMPARE(Application->MainForm(), main);
        secondForm->show();
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));

        const QString memoBefore = main->z_dec_do_bin_citaj_zdola_hore->toPlainText();
        bool shown = false;
        QWidget *owner = nullptr;
        QTimer::singleShot(0, [answer, &shown, &owner] {
            auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = true;
            owner = box->parentWidget();
            if (answer == "Cancel")
                QTest::mouseClick(box->Button(QDialogButtonBox::Cancel), Qt::LeftButton);
            else if (answer == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        main->Edit1->setText("x");
        QTest::mouseClick(main->Button1, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(owner, main);
        QVERIFY(Application->Terminated());
        QVERIFY(!main->isVisible());
        QVERIFY(!secondForm->isVisible());
        // Nothing was appended on the way out.
        QCOMPARE(main->z_dec_do_bin_citaj_zdola_hore->toPlainText(), memoBefore);

        // On the way out, a further error is not reported.
        bool again = false;
        QTimer watch; // goes with this test, should no box come
        watch.setSingleShot(true);
        connect(&watch, &QTimer::timeout, [&again] {
            if (auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget())) {
                again = true;
                QTest::mouseClick(box->Button(QDialogButtonBox::Ok), Qt::LeftButton);
            }
        });
        watch.start(0);
        main->Button1->click();
        QVERIFY(!again);
    }

    // Closing the main form ends the program; closing another form does not.
    void closingTheMainFormEndsTheProgram()
    {
        ApplicationForms();
        secondForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(secondForm));
        secondForm->close();
        QVERIFY(!Application->Terminated());
        form->close();
        QVERIFY(!Application->Terminated());

        Unit1::Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Unit1::Form1));
        QVERIFY(Unit1::Form1->close());
        QVERIFY(Application->Terminated());
    }

private:
    // Made once through CreateForm, after the tests of a form of their own:
    // the first becomes the main form for the rest of the run.
    static inline TForm1 *secondForm = nullptr;
    static void ApplicationForms()
    {
        if (!Unit1::Form1) {
            Application->CreateForm(Unit1::Form1);
            Application->CreateForm(secondForm);
        }
    }
};

int main(int argc, char *argv[])
{
    // The offscreen platform, with the screens the test places windows on.
    QTemporaryDir configuration;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile screens(configuration.filePath(QStringLiteral("screens.json")));
        if (!configuration.isValid() || !screens.open(QIODevice::WriteOnly) ||
            screens.write(offscreenScreens) != qint64(std::strlen(offscreenScreens)) || !screens.flush()) {
            std::fprintf(stderr, "form_test: cannot write the offscreen platform's screens\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    TApplication application(argc, argv);
    FormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
