#include "messageview.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace {

// Characters a piece of a long paragraph holds, at least, before it is cut
// where its last line starts.
constexpr qsizetype PieceLength = 1024;
// Cutting the pieces of a long message goes on in slices of this many
// milliseconds while the box is up, so that it answers keys and clicks in
// between.
constexpr int SliceMs = 10;
// How long the box leaves the window system to show it before it goes on
// cutting.
constexpr int ShowMs = 50;

} // namespace

qsizetype ParagraphEnd(const QString &text, qsizetype at)
{
    const QChar c = text[at];
    if (c == u'\r')
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1) ? 1 : 0;
}

TMessageView::TMessageView(const QString &message, QWidget *parent) : QPlainTextEdit(parent), message_(message)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Message"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown as a label is.
    QPalette colours = palette();
    colours.setBrush(QPalette::Base, colours.window());
    colours.setBrush(QPalette::Text, colours.windowText());
    setPalette(colours);

    // A block for each piece of about PieceLength characters, or up to a
    // paragraph end after that. A line break within a block is the view's
    // own line separator, which breaks the line alike: a document of a block
    // per line would take long to fill with a message of many short ones. A
    // piece never ends between the two halves of a surrogate pair, nor right
    // after such a line separator.
    QString lines = message; // with those line separators
    QString blocks;
    blocks.reserve(message.size() + message.size() / PieceLength + 1);
    starts_.push_back(0);
    for (qsizetype at = 0; at < message.size(); ++at) {
        const qsizetype piece = at - starts_.back();
        const qsizetype end = ParagraphEnd(message, at);
        if (end == 1 && message[at] == u'\n' && piece < PieceLength) {
            lines[at] = QChar::LineSeparator;
            continue;
        }
        if (end == 0 && (piece < PieceLength || message[at].isLowSurrogate() || message[at - 1] == u'\n'))
            continue;
        blocks += QStringView(lines).mid(starts_.back(), piece);
        blocks += u'\n';
        starts_.push_back(at + end);
        at += end - 1;
    }
    blocks += QStringView(lines).mid(starts_.back());

    // Filled before the view takes it, which leaves the caret at the start.
    auto *document = new QTextDocument(this);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setPlainText(blocks);
    setDocument(document);
    // Every paragraph, and every piece of one, in the box's direction.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    document->setDefaultTextOption(option);
}

qsizetype TMessageView::Offset(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    return starts_[std::size_t(block.blockNumber())] + (position - block.position());
}

int TMessageView::Position(qsizetype offset) const
{
    // The last block that starts at or before `offset`; a place inside a
    // paragraph end of two characters is its block's end.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t k = std::size_t(after - starts_.begin()) - 1;
    const QTextBlock block = document()->findBlockByNumber(int(k));
    return block.position() + int(std::min<qsizetype>(offset - starts_[k], block.length() - 1));
}

bool TMessageView::Continues(int block) const
{
    const std::size_t k = std::size_t(block);
    return k + 1 < starts_.size() && starts_[k + 1] == starts_[k] + document()->findBlockByNumber(block).length() - 1;
}

// Lays out block cut_ and, when the next block goes on with its paragraph,
// moves that block's start back to where the last line of this one starts:
// the next is then laid out from a line start, as in the whole paragraph.
// Gives the width of the widest line the block keeps, and its height.
QSizeF TMessageView::CutNext()
{
    QTextDocument *document = this->document();
    for (;;) {
        const QTextBlock block = document->findBlockByNumber(cut_);
        const qreal height = document->documentLayout()->blockBoundingRect(block).height();
        const QTextLayout *layout = block.layout();
        const bool continues = Continues(cut_);
        const int kept = layout->lineCount() - (continues ? 1 : 0);
        qreal widest = 0;
        for (int line = 0; line < kept; ++line)
            widest = std::max(widest, layout->lineAt(line).naturalTextWidth());
        if (!continues) {
            ++cut_;
            return QSizeF(widest, height);
        }
        const int lastLine = layout->lineAt(kept).textStart();
        const qreal keptHeight = layout->lineAt(kept).position().y();
        // A line separator just before the cut becomes the end of the block:
        // left at its end, it would start an empty line.
        const bool separator = kept > 0 && block.text().at(lastLine - 1) == QChar::LineSeparator;
        // One edit, so that the cursor does not lay the block out again on
        // every move. The message stays as it was, so nobody hears of a
        // change: no signal tells the view, and so no screen reader, of text
        // taken out and put in again. The layout is told all the same.
        const QSignalBlocker quiet(document);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.setPosition(block.position() + block.length() - 1);
        cursor.deleteChar();
        if (kept > 0) {
            cursor.setPosition(block.position() + lastLine - (separator ? 1 : 0));
            if (separator)
                cursor.deleteChar();
            cursor.insertBlock();
        }
        cursor.endEditBlock();
        if (kept == 0) {
            // All on one line: joined with the next, it is laid out again.
            starts_.erase(starts_.begin() + cut_ + 1);
            continue;
        }
        starts_[std::size_t(cut_) + 1] = starts_[std::size_t(cut_)] + lastLine;
        // Counted for the scroll range until it is laid out again.
        document->findBlockByNumber(cut_).setLineCount(kept);
        ++cut_;
        return QSizeF(widest, keptHeight);
    }
}

void TMessageView::Fit(int maxWidth, int maxHeight)
{
    // Laid out at the width beside a scroll bar, whether one is shown or not,
    // so that the pieces are cut for the width they are shown at. The box is
    // being shown: the view hears of its size at once, and lays its text out
    // for that width.
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int width = std::max(1, maxWidth - barWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFixedSize(width + barWidth, std::max(1, maxHeight));

    QSizeF size(0, 0);
    while (cut_ < document()->blockCount() && size.height() <= maxHeight) {
        const QSizeF block = CutNext();
        size = QSizeF(std::max(size.width(), block.width()), size.height() + block.height());
    }
    if (size.height() > maxHeight) {
        // Reachable with Tab, to scroll and select with the keys.
        setFocusPolicy(Qt::StrongFocus);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        return;
    }
    // As wide as its widest line, which keeps every line as it is; and a
    // pixel taller than its lines, or QPlainTextEdit would scroll by one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(std::max(1, int(std::ceil(size.width()))), int(std::ceil(size.height())) + 1);
}

void TMessageView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    // Once the box is on show, the rest of the pieces are cut while the user
    // reads, from a moment later on: the box is drawn before the window
    // system shows it.
    if (cut_ < document()->blockCount() && !cutting_.isActive())
        cutting_.start(ShowMs, this);
}

void TMessageView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != cutting_.timerId()) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    cutting_.start(0, this); // from now on, at every turn of the event loop
    QElapsedTimer slice;
    slice.start();
    while (cut_ < document()->blockCount() && slice.elapsed() < SliceMs)
        CutNext();
    if (cut_ >= document()->blockCount())
        cutting_.stop();
}

QMimeData *TMessageView::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(Between(textCursor().selectionStart(), textCursor().selectionEnd()));
    return data;
}

void TMessageView::keyPressEvent(QKeyEvent *event)
{
#if defined(Q_OS_WIN)
    // Nothing selected: Ctrl+C is the box's, which copies all of it.
    if (event->matches(QKeySequence::Copy) && !textCursor().hasSelection()) {
        event->ignore();
        return;
    }
#endif
    QPlainTextEdit::keyPressEvent(event);
}
