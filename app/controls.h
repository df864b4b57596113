// The window and control classes the forms are built from, over Qt's widgets:
// the form, which places itself and binds its controls' events to its
// handlers by name; the button, the entry and the memo, with what the forms'
// code uses of them (an entry's Text, a memo's Lines) and the keyboard and
// clipboard behaviour a learner expects of them.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

// A window whose layout comes from a Designer form. After building its
// controls, a form calls Loaded(), which places the window and binds each
// control's events to the form's handlers by the names the layout stores:
// a dynamic property "OnClick" or "OnChange" on the control holds the name of
// a Q_INVOKABLE method of the form taking (QObject *Sender).
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

protected:
    void Loaded();
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Bind(QObject *control, const char *event);
    void Dispatch(int method, QObject *Sender);
    // Has screen readers say what the handler just run appended to memos.
    void AnnounceAppended();
    void Place(const QMargins &frame);

    // The stored place, where the window goes when it fits on the screen,
    // and where it was put.
    QPoint designed_;
    std::optional<QPoint> placed_;
    // Until the window manager has put its frame around the window.
    bool framePending_ = false;
    // How many handlers run, one inside the other.
    int dispatching_ = 0;
};

// Push button. Return and Enter press it while it has the keyboard, as Space
// does, and as they press a focused button on Windows; it keeps the look of a
// plain button, without the frame of a dialog's default button.
class TButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// One-line entry. Text pasted or dropped into it is cut at its first line
// break (CR or LF), so that the entry holds what it shows; text typed or set
// by the program is taken as it is.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // The current content exactly as shown, as UTF-8.
    std::string Text() const { return text().toStdString(); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool PasteFirstLine(QClipboard::Mode mode);
    // Selects the text, if entering with the keyboard left that to be done.
    void SelectOnEntry();
    bool selectPending_ = false;
};

// A memo's list of lines, as far as the forms use it.
class TStrings
{
public:
    explicit TStrings(QPlainTextEdit &memo) : memo_(memo) {}
    // Adds S as a new last line. A last line the user left without a line
    // break keeps its own line; nothing already in the memo changes.
    void Append(std::string_view S);
    // Has screen readers say the lines appended since the last call, where
    // the toolkit can announce (Qt 6.8 and later): politely, after what they
    // are saying, and without moving the keyboard focus.
    void AnnounceAppended();

private:
    QPlainTextEdit &memo_;
    bool viewPending_ = false;
    QStringList appended_;
};

// Multi-line text box. Its background and frame are an entry's, drawn by the
// memo under its text, which alone its viewport draws: a viewport that
// painted its own background covered the frame's right and bottom lines at
// some scales (at 125 % and 150 %, where Qt rounds the viewport's place and
// size to whole pixels on their own and the frame's line falls on the last
// pixel the viewport takes), and the frame that styles draw round a text view
// lost its right line at others (a one-pixel clip round the frame, rounded
// in another way than the frame itself at 125 % on Windows). An entry's
// panel is drawn in one piece, whole at every scale.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);
    TStrings *const Lines = &lines_;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TStrings lines_;
};
