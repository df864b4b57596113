// The error box: the error icon, the box text and the buttons OK and Cancel,
// sized to the screen it comes up on.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QAccessibleInterface;
class QLabel;
class QScrollBar;
class QTextLayout;

// The box text: the message, an empty line and the closing lines. The message
// wraps at the box's width, at any character where no blank offers a break,
// and scrolls when it is taller than the room it is given; the closing lines
// stay in sight below it. Only what is on show is laid out before the box is
// painted, so that a message of a megabyte comes up as fast as a short one;
// the rest is laid out afterwards while the box waits for an answer.
class TBoxText : public QWidget
{
    Q_OBJECT
public:
    TBoxText(const QString &message, const QString &closing, QWidget *parent = nullptr);
    ~TBoxText() override;

    // The whole text: the message, an empty line and the closing lines.
    QString Text() const;

    // Takes the width the text needs, at most `maxWidth`, and the height that
    // follows, at most `maxHeight` (beyond it, the message scrolls).
    void Fit(int maxWidth, int maxHeight);

    bool Scrolls() const { return scrolls_; }
    QScrollBar *ScrollBar() const { return scrollBar_; }
    // Where the message is shown, in this widget's coordinates.
    QRect MessageArea() const;
    // Lays out the whole message and gives its lines as shown, each with the
    // width its characters take.
    std::vector<std::pair<QString, qreal>> MessageLines();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // A stretch of one paragraph of the message, laid out on its own: a whole
    // number of lines. `layout` holds them while the stretch may be painted.
    struct Stretch
    {
        int start = 0;    // first character, in the message
        int end = 0;      // one past the last character of its lines
        int textEnd = 0;  // one past the text it was laid out from
        int lines = 0;    // lines taken from that layout
        qreal top = 0;
        qreal height = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };

    void Restart(qreal width);
    bool LayOutNext();
    void LayOutTo(qreal bottom);
    std::unique_ptr<QTextLayout> Layout(const Stretch &stretch) const;
    QTextLayout &Painted(int index);
    void Keep(int index, std::unique_ptr<QTextLayout> layout);
    void UpdateRange();
    qreal LineHeight() const;

    QString message_;
    QString closing_;
    std::unique_ptr<QTextLayout> closingLayout_;
    qreal closingHeight_ = 0;
    QScrollBar *scrollBar_ = nullptr;
    bool scrolls_ = false;
    int messageHeight_ = 0; // of the area it is shown in
    qreal width_ = 0;       // the message's lines

    // The message as far as it is laid out.
    std::vector<Stretch> stretches_;
    int next_ = 0;          // where laying out goes on
    int paragraphEnd_ = 0;  // of the paragraph that holds next_
    bool complete_ = false;
    int idleTimer_ = 0;

    // Layouts kept for painting, the most recently painted last.
    std::deque<std::pair<int, std::unique_ptr<QTextLayout>>> painted_;
};

class TErrorBox : public QDialog
{
    Q_OBJECT
public:
    TErrorBox(const QString &title, const QString &message, const QString &closing, QWidget *parent);

    QString Text() const { return text_->Text(); }
    TBoxText *TextView() const { return text_; }
    QPushButton *Button(QDialogButtonBox::StandardButton which) const { return buttons_->button(which); }
    const QLabel *Icon() const { return icon_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fit();

    QLabel *icon_;
    TBoxText *text_;
    QDialogButtonBox *buttons_;
};

// How screen readers see the box: an alert, whose text is read whole.
QAccessibleInterface *ErrorBoxAccessible(const QString &key, QObject *object);
