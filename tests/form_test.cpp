// The main window on the offscreen platform: layout, keyboard, the append rule,
// the three exercises and the error box.
#include "app/application.h"
#include "app/errorbox.h"
#include "ui/unit1.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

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
        // In the stored order, which is also the creation and stacking order.
        QTest::newRow("Button1") << "Button1" << QRect(72, 8, 110, 23) << "Button1";
        QTest::newRow("Edit1") << "Edit1" << QRect(34, 40, 180, 23) << "0";
        QTest::newRow("left memo") << "z_dec_do_bin_citaj_zdola_hore" << QRect(16, 72, 240, 376)
                                   << "z_dec_do_bin_citaj_zdola_hore";
        QTest::newRow("Button3") << "Button3" << QRect(535, 9, 127, 22) << "Button3";
        QTest::newRow("Edit3") << "Edit3" << QRect(288, 40, 176, 23) << "0";
        QTest::newRow("Edit4") << "Edit4" << QRect(524, 39, 155, 23) << "0";
        QTest::newRow("right memo") << "scita_1_10_nasobkov_cisla" << QRect(504, 72, 194, 376)
                                    << "scita_1_10_nasobkov_cisla";
        QTest::newRow("Button2") << "Button2" << QRect(291, 11, 156, 21) << "Button2";
        QTest::newRow("middle memo") << "z_bin_do_dec" << QRect(272, 72, 209, 376) << "z_bin_do_dec";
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
        QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(form->pos(), QPoint(25, 163));
        QCOMPARE(form->size(), QSize(713, 459));
        QVERIFY(form->windowFlags() & Qt::WindowMinMaxButtonsHint);
        QCOMPARE(QApplication::focusWidget(), form->Button1);

        QStringList stacking;
        for (QObject *child : form->children())
            if (child->isWidgetType())
                stacking << child->objectName();
        QCOMPARE(stacking, (QStringList{"Button1", "Edit1", "z_dec_do_bin_citaj_zdola_hore", "Button3", "Edit3",
                                        "Edit4", "scita_1_10_nasobkov_cisla", "Button2", "z_bin_do_dec"}));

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

    void tabOrder()
    {
        const QStringList expected{"Edit1",     "z_dec_do_bin_citaj_zdola_hore",
                                   "Button3",   "Edit3",
                                   "Edit4",     "scita_1_10_nasobkov_cisla",
                                   "Button2",   "z_bin_do_dec",
                                   "Button1"};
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
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "ab");
        QCOMPARE(memo->toPlainText(), QStringLiteral("z_bin_do_dec\nab"));
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        QCOMPARE(memo->toPlainText(), QStringLiteral("z_bin_do_dec\nab"));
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
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "ab");
        QTest::keyClick(memo, Qt::Key(key), modifiers);
        QCOMPARE(memo->document()->blockCount(), 3);
        form->Edit3->setText("1011");
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(memo->toPlainText(), QStringLiteral("z_bin_do_dec\nab\n1011 cislo_2\n11 visledok\n"));
        QVERIFY(!memo->document()->toRawText().contains(QChar::LineSeparator));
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
        memo->Lines->Append("1");
        memo->setFocus();
        QTest::keyClicks(memo, "x");
        QVERIFY(memo->document()->isUndoAvailable());
        memo->undo();
        QCOMPARE(memo->toPlainText(), QStringLiteral("z_bin_do_dec\n1\n"));
    }

    void columns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("bin 0") << 1 << "0" << QStringList{"0"};
        QTest::newRow("bin 6") << 1 << "6" << QStringList{"0", "1", "1"};
        QTest::newRow("bin 13") << 1 << "13" << QStringList{"1", "0", "1", "1"};
        QTest::newRow("bin -5") << 1 << "-5" << QStringList{"-1", "0", "-1"};
        QTest::newRow("bin max") << 1 << "2147483647" << QStringList(31, "1");
        QStringList minLines(31, "0");
        minLines << "-1";
        QTest::newRow("bin min") << 1 << "-2147483648" << minLines;
        QTest::newRow("bin hex entry") << 1 << "$6" << QStringList{"0", "1", "1"};

        const auto echo = [](const char *echoed, const char *result) {
            return QStringList{QString(echoed) + " cislo_2", QString(result) + " visledok"};
        };
        QTest::newRow("dec 0") << 2 << "0" << echo("0", "0");
        QTest::newRow("dec 1011") << 2 << "1011" << echo("1011", "11");
        QTest::newRow("dec ten ones") << 2 << "1111111111" << echo("1111111111", "1023");
        QTest::newRow("dec other digits") << 2 << "19" << echo("19", "11");
        QTest::newRow("dec negative") << 2 << "-101" << echo("-101", "-5");
        QTest::newRow("dec max") << 2 << "2147483647" << echo("2147483647", "2559");
        QTest::newRow("dec min") << 2 << "-2147483648" << echo("-2147483648", "-2560");
        QTest::newRow("dec largest result") << 2 << "1999999999" << echo("1999999999", "5111");
        QTest::newRow("dec binary entry") << 2 << "%101" << echo("5", "5");
        QTest::newRow("dec hex entry") << 2 << "$10" << echo("16", "8");
        QTest::newRow("dec leading zero") << 2 << "0101" << echo("101", "5");
        QTest::newRow("dec all ones pattern") << 2 << "$FFFFFFFF" << echo("-1", "-1");

        QTest::newRow("sum 0") << 3 << "0" << QStringList(11, "0");
        QTest::newRow("sum 3") << 3 << "3"
                               << QStringList{"3", "6", "9", "12", "15", "18", "21", "24", "27", "30", "165"};
        QTest::newRow("sum -4") << 3 << "-4"
                                << QStringList{"-4", "-8", "-12", "-16", "-20", "-24", "-28", "-32", "-36", "-40",
                                               "-220"};
        QTest::newRow("sum first wrap") << 3 << "214748365"
                                        << QStringList{"214748365",  "429496730",  "644245095",  "858993460",
                                                       "1073741825", "1288490190", "1503238555", "1717986920",
                                                       "1932735285", "-2147483646", "-1073741813"};
        QTest::newRow("sum max") << 3 << "2147483647"
                                 << QStringList{"2147483647", "-2", "2147483645", "-4", "2147483643", "-6",
                                                "2147483641", "-8", "2147483639", "-10", "2147483593"};
        QTest::newRow("sum min") << 3 << "-2147483648"
                                 << QStringList{"-2147483648", "0", "-2147483648", "0", "-2147483648", "0",
                                                "-2147483648", "0", "-2147483648", "0", "-2147483648"};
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

    // A message that does not fit: the box stays on the screen, the message
    // wraps within the box and scrolls when too tall, every character is there,
    // and both buttons can be pressed.
    void errorBoxFitsTheScreen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<QDialogButtonBox::StandardButton>("answer");
        QTest::newRow("too wide, no blank") << QString(300, u'7') << false << QDialogButtonBox::Ok;
        QTest::newRow("too wide, words") << QStringLiteral("12 ").repeated(100) << false << QDialogButtonBox::Ok;
        QTest::newRow("too tall, no blank") << QString(100000, u'7') << true << QDialogButtonBox::Ok;
        QTest::newRow("too tall, answered Cancel") << QString(100000, u'7') << true << QDialogButtonBox::Cancel;
        QTest::newRow("too tall, line breaks") << QStringLiteral("1\n").repeated(2000) << true << QDialogButtonBox::Ok;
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

            TBoxText *text = box->TextView();
            QCOMPARE(text->Scrolls(), scrolls);
            const QRect area(text->mapTo(box, text->MessageArea().topLeft()), text->MessageArea().size());
            QVERIFY(box->rect().contains(area));
            const auto lines = text->MessageLines();
            QStringList shownLines;
            for (const auto &[line, width] : lines) {
                QVERIFY2(width <= area.width(), qPrintable(QString("line of %1 px in %2").arg(width).arg(area.width())));
                shownLines << line;
            }
            // Every character, each on a line that fits.
            const QString message = '"' + entry + "\" is an invalid integer.";
            QCOMPARE(shownLines.join(QString()), QString(message).remove(u'\n'));
            QVERIFY(shownLines.size() > 1);
            if (scrolls) {
                // The scroll range reaches the last line.
                QScrollBar *bar = text->ScrollBar();
                QVERIFY(bar->isVisible());
                const int lineHeight = QFontMetrics(text->font()).height();
                QVERIFY(std::abs(bar->maximum() + bar->pageStep() - int(lines.size()) * lineHeight) <= lineHeight);
                QTest::keyClick(text, Qt::Key_End);
                QCOMPARE(bar->value(), bar->maximum());
            }
            for (QPushButton *button : {box->Button(QDialogButtonBox::Ok), box->Button(QDialogButtonBox::Cancel)}) {
                QVERIFY(button->isVisible() && button->isEnabled());
                QVERIFY2(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())),
                         "button off the screen");
            }
        });
        QVERIFY(Click(1, entry).isEmpty());
        QVERIFY(shown);
        QCOMPARE(Application->Terminated(), answer == QDialogButtonBox::Cancel);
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
        QCOMPARE(main->z_dec_do_bin_citaj_zdola_hore->toPlainText(), QStringLiteral("z_dec_do_bin_citaj_zdola_hore"));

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    FormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
