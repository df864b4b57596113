// The error box's message: a read-only view that shows a message of any
// length, wrapped, and reads and copies as the message it was given.
#pragma once

#include <QBasicTimer>
#include <QPlainTextEdit>
#include <QString>

#include <vector>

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

// How many characters of TEXT from AT on end a paragraph for the view's
// document, which takes each of them for the end of one: 0 if none do.
qsizetype ParagraphEnd(const QString &text, qsizetype at);
