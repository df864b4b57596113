// What the window tests share: the form's columns, clicks, the error box's
// texts and the way a test answers it, and the offscreen screens they run on.
#pragma once

#include "app/application.h"
#include "app/errorbox.h"
#include "ui/unit1.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>

namespace WindowTest {

// The error box's texts, as the user reads them: the message of a refused
// entry, the closing lines, and the whole text of a box with a first line.
inline QString Refused(const QString &entry) { return '"' + entry + "\" is an invalid integer."; }
inline const QString closingLines = QStringLiteral("Press OK to ignore and risk data corruption.\n"
                                                   "Press Cancel to kill the program.");
inline QString BoxText(const QString &firstLine) { return firstLine + "\n\n" + closingLines; }

// The controls of column 1 (left), 2 (middle) or 3 (right).
inline QPushButton *Button(const Unit1::TForm1 *form, int column)
{
    return std::array<QPushButton *, 3>{form->Button1, form->Button2, form->Button3}.at(column - 1);
}
inline TEdit *Edit(const Unit1::TForm1 *form, int column)
{
    return std::array{form->Edit1, form->Edit3, form->Edit4}.at(column - 1);
}
inline TMemo *Memo(const Unit1::TForm1 *form, int column)
{
    return std::array{form->z_dec_do_bin_citaj_zdola_hore, form->z_bin_do_dec, form->scita_1_10_nasobkov_cisla}.at(
        column - 1);
}

// Types `entry` into the column's entry, clicks its button, and returns the
// lines the click appended to its memo.
inline QStringList Click(Unit1::TForm1 *form, int column, const QString &entry)
{
    TMemo *memo = Memo(form, column);
    const QString before = memo->toPlainText();
    Edit(form, column)->setText(entry);
    QTest::mouseClick(Button(form, column), Qt::LeftButton);
    // Whatever the memo held stays as it was, above the new lines.
    const QString after = memo->toPlainText();
    if (!after.startsWith(before))
        return {"memo changed above the new lines"};
    return after.mid(before.size()).split(u'\n', Qt::SkipEmptyParts);
}

// Runs `raise`, which is to bring up the error box. Once the box is up,
// `inspect` looks at it (and may answer it itself); then, if the box is still
// up, a click on `answer` answers it. Returns whether a box came up while
// `raise` ran.
inline bool ThroughBox(QDialogButtonBox::StandardButton answer, const std::function<void(TErrorBox *)> &inspect,
                       const std::function<void()> &raise)
{
    bool shown = false;
    // Looks for the box from the event loop, which the box's own loop runs
    // too, until it comes; goes with this call, should none come.
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<TErrorBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.stop();
        shown = true;
        const QPointer<TErrorBox> alive(box);
        if (inspect)
            inspect(box);
        if (alive && box->isVisible())
            QTest::mouseClick(box->Button(answer), Qt::LeftButton);
    });
    look.start();
    raise();
    return shown;
}

// Types `entry` into the column's entry of `form` and clicks its button, which
// is to bring up the error box and append nothing; answers the box as
// ThroughBox does. Returns whether both held.
inline bool ClickIntoBox(Unit1::TForm1 *form, int column, const QString &entry, QDialogButtonBox::StandardButton answer,
                         const std::function<void(TErrorBox *)> &inspect)
{
    QStringList appended;
    const bool shown = ThroughBox(answer, inspect, [&] { appended = Click(form, column, entry); });
    if (!appended.isEmpty())
        qWarning("the refused click appended %s", qPrintable(appended.join(u'|')));
    return shown && appended.isEmpty();
}

// Calls `check` with every event `object` receives, before the object and
// the event filters installed before this one see it, for as long as it lives.
class BeforeEachEvent : public QObject
{
public:
    BeforeEachEvent(QObject *object, std::function<void(QEvent *)> check) : object_(object), check_(std::move(check))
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

// Forms made as the program makes its own, through CreateForm, once a run:
// the first becomes the main form for the rest of the run.
struct ApplicationForms
{
    static inline Unit1::TForm1 *second = nullptr;
    static void Make()
    {
        if (!Unit1::Form1) {
            Application->CreateForm(Unit1::Form1);
            Application->CreateForm(second);
        }
    }
};

// The screens of the offscreen platform in these tests: one of 800 x 800
// pixels at 0, 0, where the tests' forms open, and one of 1024 x 600 beside it
// that starts lower down.
inline const char offscreenScreens[] = R"({
    "screens": [
        {"name": "main", "x": 0, "y": 0, "width": 800, "height": 800},
        {"name": "beside", "x": 800, "y": 100, "width": 1024, "height": 600}
    ]
})";

// Runs the tests of Test in the application, on the offscreen platform with
// the screens above (unless another platform is chosen).
template <class Test>
int Run(int argc, char *argv[])
{
    QTemporaryDir configuration;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile screens(configuration.filePath(QStringLiteral("screens.json")));
        if (!configuration.isValid() || !screens.open(QIODevice::WriteOnly) ||
            screens.write(offscreenScreens) != qint64(std::strlen(offscreenScreens)) || !screens.flush()) {
            std::fprintf(stderr, "%s: cannot write the offscreen platform's screens\n", argc > 0 ? argv[0] : "");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    TApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace WindowTest
