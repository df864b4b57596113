#include "controls.h"

#include "application.h"
#include "focusframe.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    // The focus rectangle round a memo follows the keyboard (paintEvent).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        for (QWidget *control : {from, to}) {
            if (qobject_cast<TMemo *>(control) && isAncestorOf(control))
                update(FocusFrameRect(this, control));
        }
    });
}

void TForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // A memo shows the keyboard by no more than its caret, which blinks, and
    // not at all while it is off; the form draws the style's focus rectangle
    // round it. Buttons and entries show the focus themselves.
    if (QWidget *focused = focusWidget(); qobject_cast<TMemo *>(focused) && focused->hasFocus())
        DrawFocusFrame(this, focused);
}

void TForm::Loaded()
{
    // Designer keeps no position for a top-level window; the layout stores it
    // as the form's Left and Top.
    const QVariant left = property("Left");
    const QVariant top = property("Top");
    if (left.isValid() && top.isValid()) {
        designed_ = QPoint(left.toInt(), top.toInt());
        // The window manager's frame is known once it has framed the window
        // (showEvent); until then it is taken to be a title bar, the frame
        // most window managers draw, so that the window seldom has to move
        // once it is on the screen.
        framePending_ = true;
        Place(QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0));
    }

    const QList<QObject *> controls = findChildren<QObject *>();
    for (QObject *control : controls) {
        for (const char *event : {"OnClick", "OnChange"}) {
            if (control->property(event).isValid())
                Bind(control, event);
        }
    }
}

// The stored place, moved up and left just as far as the window, with a frame
// of `frame`, needs to lie within the available area of its screen, but never
// past that area's top-left corner. Where the window fits, the stored place.
void TForm::Place(const QMargins &frame)
{
    QScreen *screen = QGuiApplication::screenAt(designed_);
    if (!screen)
        screen = this->screen();
    const QRect area = screen->availableGeometry();
    const QSize outer = size().grownBy(frame);
    const QPoint place(std::max(area.left(), std::min(designed_.x(), area.x() + area.width() - outer.width())),
                       std::max(area.top(), std::min(designed_.y(), area.y() + area.height() - outer.height())));
    // Moved again only when the place changes: a window manager that puts
    // windows where it will is not fought.
    if (place != placed_) {
        placed_ = place;
        move(place);
    }
}

void TForm::showEvent(QShowEvent *event)
{
    if (framePending_ && windowHandle())
        windowHandle()->installEventFilter(this);
    QWidget::showEvent(event);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // First on the screen: the window manager has framed the window by now.
    if (framePending_ && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        framePending_ = false;
        windowHandle()->removeEventFilter(this);
        Place(windowHandle()->frameMargins());
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::Bind(QObject *control, const char *event)
{
    const QByteArray handler = control->property(event).toByteArray();
    const int method = metaObject()->indexOfMethod(QByteArray(handler + "(QObject*)").constData());
    if (method < 0) {
        qFatal("%s binds %s of %s to %s, which %s does not declare", metaObject()->className(), event,
               qPrintable(control->objectName()), handler.constData(), metaObject()->className());
    }

    const auto dispatch = [this, method, control] { Dispatch(method, control); };
    bool bound = false;
    if (qstrcmp(event, "OnClick") == 0) {
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            bound = connect(button, &QAbstractButton::clicked, this, dispatch);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        bound = connect(edit, &QLineEdit::textChanged, this, dispatch);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        bound = connect(memo, &QPlainTextEdit::textChanged, this, dispatch);
    }
    if (!bound)
        qFatal("%s of %s cannot be bound", event, qPrintable(control->objectName()));
}

// The one place where the form's own code is called from the toolkit. Nothing
// may unwind through Qt's frames, so every error stops here and goes to the
// application's report. The call goes straight into the form's generated
// dispatcher, which is compiled with this program's code.
void TForm::Dispatch(int method, QObject *Sender)
{
    // A handler's own changes can run other handlers inside it (an append runs
    // the memo's OnChange): what they append is announced once, with the
    // lines of the handler they ran in, when that one is done.
    const auto done = [this] {
        if (--dispatching_ == 0)
            AnnounceAppended();
    };
    void *args[] = {nullptr, &Sender};
    ++dispatching_;
    try {
        qt_metacall(QMetaObject::InvokeMetaMethod, method, args);
    } catch (...) {
        done();
        Application->HandleException(Sender);
        return;
    }
    done();
}

void TForm::AnnounceAppended()
{
    const QList<TMemo *> memos = findChildren<TMemo *>();
    for (TMemo *memo : memos)
        memo->Lines->AnnounceAppended();
}

void TForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {

// Where the first line of `text` ends: at its first CR or LF, or at its end.
qsizetype FirstLineEnd(const QString &text)
{
    const auto brk = std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return brk - text.begin();
}

} // namespace

// Qt's own paste takes the clipboard's text whole, line breaks and all. A text
// without a line break is left to it, so that a paste stays a step of its own
// in the entry's undo history; one with a line break is cut here and inserted
// as typed text is. Returns whether it pasted.
bool TEdit::PasteFirstLine(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    const qsizetype end = FirstLineEnd(text);
    if (isReadOnly() || end == text.size())
        return false;
    insert(text.left(end));
    return true;
}

// Entered with the keyboard, a line edit selects its text, and the toolkit
// tells screen readers of the focus only after that: a screen reader hears
// of the selection first, reads the text as newly selected, and then again
// with the focus. The entry takes the focus as if entered otherwise, and
// selects its text once the focus has been told (queued calls run before the
// entry is painted again), or at the first key that comes before then, so
// that the focus, which tells the selection, comes first and the selection
// is no news.
void TEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool selects =
        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText() && inputMask().isEmpty();
    if (!selects) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent entered(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&entered);
    selectPending_ = true;
    QMetaObject::invokeMethod(this, &TEdit::SelectOnEntry, Qt::QueuedConnection);
}

void TEdit::SelectOnEntry()
{
    if (selectPending_ && hasFocus() && !hasSelectedText())
        selectAll();
    selectPending_ = false;
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    selectPending_ = false;
    QLineEdit::focusOutEvent(event);
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    SelectOnEntry();
    if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection where Qt's keys for X11 bind it.
        const bool selection =
            event->key() == Qt::Key_Insert && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (PasteFirstLine(selection ? QClipboard::Selection : QClipboard::Clipboard)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// The middle button pastes the selection on X11.
void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (FirstLineEnd(text) < text.size()) {
            // The release as Qt takes it, less its paste.
            QMouseEvent release(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                                Qt::NoButton, event->buttons(), event->modifiers());
            QLineEdit::mouseReleaseEvent(&release);
            deselect();
            PasteFirstLine(QClipboard::Selection);
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

// The standard menu, with its Paste going through PasteFirstLine.
void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // Qt's own caption, in the language of Qt's translation: none of the program's.
    static const char pasteCaption[] = "&Paste";
    const QString pasteText = QLineEdit::tr(pasteCaption);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text().startsWith(pasteText)) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, [this] {
                if (!PasteFirstLine(QClipboard::Clipboard))
                    paste();
            });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TEdit::dropEvent(QDropEvent *event)
{
    const QString text = event->mimeData()->text();
    const qsizetype end = FirstLineEnd(text);
    if (end == text.size()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The same drop, carrying only the first line.
    QMimeData firstLine;
    firstLine.setText(text.left(end));
    QDropEvent drop(event->position(), event->possibleActions(), &firstLine, event->buttons(), event->modifiers(),
                    event->type());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void TStrings::Append(std::string_view S)
{
    QTextDocument *document = memo_.document();
    const QString line = QString::fromUtf8(S.data(), qsizetype(S.size()));

    // Text inserted where the caret stands pushes the caret along, so a caret
    // already at the end (as every append leaves it) ends up right after the
    // new line without being set again. Setting it also scrolls the view,
    // which is the costliest part of an append once the memo is full.
    const QTextCursor caret = memo_.textCursor();
    const bool caretAtEnd = !caret.hasSelection() && caret.atEnd();

    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // The last block is empty when the text is empty or ends with a line
    // break; otherwise the user left a line unfinished and it keeps its own.
    const bool atLineStart = document->lastBlock().length() <= 1;
    const QString insertion = atLineStart ? QString(line + u'\n') : QString(u'\n' + line + u'\n');

    // A program's own appends are not undoable, as in a native edit control:
    // switching undo off and on again also empties the history.
    document->setUndoRedoEnabled(false);
    cursor.insertText(insertion);
    document->setUndoRedoEnabled(true);

    if (!caretAtEnd)
        memo_.setTextCursor(cursor);
#if QT_CONFIG(accessibility) && QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Kept for AnnounceAppended while a screen reader listens.
    if (QAccessible::isActive())
        appended_ += line;
#endif

    // The new lines are brought into view once the handler is done rather
    // than after every line: a click appends up to 32 lines, and nothing is
    // painted in between. Queued calls run before the repaint, which waits at
    // low priority, so the memo is never shown before its view has caught up.
    if (!viewPending_) {
        viewPending_ = true;
        QMetaObject::invokeMethod(
            &memo_,
            [this] {
                viewPending_ = false;
                memo_.ensureCursorVisible();
            },
            Qt::QueuedConnection);
    }
}

void TStrings::AnnounceAppended()
{
#if QT_CONFIG(accessibility) && QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (appended_.isEmpty())
        return;
    // One announcement, the lines in the order they were added.
    QAccessibleAnnouncementEvent announcement(&memo_, appended_.join(u'\n'));
    announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&announcement);
    appended_.clear();
#endif
}

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent), lines_(*this) { viewport()->setAutoFillBackground(false); }

bool TMemo::event(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QPlainTextEdit::event(event);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.lineWidth = frameWidth();
    panel.state |= QStyle::State_Sunken;
    if (isReadOnly())
        panel.state |= QStyle::State_ReadOnly;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    return true;
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // Enter with Shift or Ctrl (on either Enter key) breaks the line as Enter
    // alone does. Left to the toolkit, Shift+Enter would put a soft line
    // separator in the line instead, and Append would take the line for one
    // the user has not finished.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && held != Qt::NoModifier && !(held & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & Qt::KeypadModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
