// The error box: the error icon, the box text and the buttons OK and Cancel,
// sized to the screen it comes up on.
#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include <vector>

class QAccessibleInterface;
class QLabel;

// The message, read-only, wrapped at the view's width: at a blank where there
// is one, anywhere otherwise. Qt lays out a paragraph whole, so a long one goes
// in as pieces of about a thousand characters, and showing the box lays out only
// the pieces in view. So that the joins do not show, each piece is cut again
// where a line of the whole paragraph starts: those of the first screenful
// before the box is shown, the rest in short slices while it is up (until a
// slice reaches it, a join shows as a short line). Read or copied, the text is
// the message as it was.
class TMessageView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMessageView(const QString &message, QWidget *parent = nullptr);

    // Where document position `position` stands in the message, and the
    // other way round. Within a block the document holds the message
    // character for character (a line separator for each line break), so a
    // block's start in the message tells every place in it.
    qsizetype Offset(int position) const;
    int Position(qsizetype offset) const;
    // The message from document position `from` to `to`: the pieces joined
    // again and each paragraph end as it was.
    QString Between(int from, int to) const { return message_.mid(Offset(from), Offset(to) - Offset(from)); }
    QString Message() const { return Between(0, document()->characterCount() - 1); }
    // The message as it was given.
    const QString &Text() const { return message_; }

    // Takes the width the message needs, at most `maxWidth`, and its height,
    // at most `maxHeight`; beyond that, it scrolls.
    void Fit(int maxWidth, int maxHeight);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    bool Continues(int block) const;
    QSizeF CutNext();

    QString message_;
    std::vector<qsizetype> starts_; // where each block starts in the message
    int cut_ = 0;                   // blocks cut where their last line starts
    QBasicTimer cutting_;
};

// The message, an empty line and the closing lines, which stay in sight below
// the message when it scrolls.
class TBoxText : public QWidget
{
    Q_OBJECT
public:
    TBoxText(const QString &message, const QString &closing, QWidget *parent = nullptr);
    QString Text() const;
    TMessageView *MessageView() const { return message_; }
    void Fit(int maxWidth, int maxHeight);

private:
    TMessageView *message_;
    QLabel *closing_;
};

class TErrorBox : public QDialog
{
    Q_OBJECT
public:
    TErrorBox(const QString &title, const QString &message, const QString &closing, QWidget *parent);

    // The box text as shown.
    QString Text() const { return text_->Text(); }
    TMessageView *MessageView() const { return text_->MessageView(); }
    QPushButton *Button(QDialogButtonBox::StandardButton which) const { return buttons_->button(which); }
    const QLabel *Icon() const { return icon_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Fit();

    QLabel *icon_;
    TBoxText *text_;
    QDialogButtonBox *buttons_;
};

// How screen readers see the box: an alert, whose text is read whole, and the
// message in it as a text of its own, which the keyboard can reach where it
// scrolls.
QAccessibleInterface *ErrorBoxAccessible(const QString &key, QObject *object);
