#include "errorbox.h"

#include "accessibletext.h"
#include "focusframe.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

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

// How many characters of `text` from `at` on end a paragraph for the view's
// document, which takes each of them for the end of one: 0 if none do.
qsizetype ParagraphEnd(const QString &text, qsizetype at)
{
    const QChar c = text[at];
    if (c == u'\r')
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1) ? 1 : 0;
}

// The box text: one label, read whole with the alert. The closing lines are
// not read again, and the message view is not the label's child but the
// alert's (see AlertAccessible).
class BoxTextAccessible : public QAccessibleWidget
{
public:
    explicit BoxTextAccessible(TBoxText *text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return BoxText()->Text();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

private:
    TBoxText *BoxText() const { return static_cast<TBoxText *>(widget()); }
};

// The box: an alert, whose children are its own controls and, after them, the
// message view, which the keyboard reaches where the message scrolls. Were
// the view the box text's child, a screen reader entering it would name the
// parent it enters, the label, whose name is the whole text: the message
// would be read a second time.
class AlertAccessible : public QAccessibleWidget
{
public:
    explicit AlertAccessible(TErrorBox *box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(Box()->MessageView());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() == Box()->MessageView())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    TErrorBox *Box() const { return static_cast<TErrorBox *>(widget()); }
};

// The message as a screen reader reads it: a read-only text whose characters,
// words, sentences and paragraphs are the message's own, whatever pieces the
// view holds it in, and whose lines are those the view shows. Offsets here
// are offsets in the message.
class MessageViewAccessible : public PlainTextAccessible
{
public:
    explicit MessageViewAccessible(TMessageView *view) : PlainTextAccessible(view) {}

    // The alert holds the view (see AlertAccessible).
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(widget()->window()); }

    using PlainTextAccessible::text;
    QString text(int start, int end) const override { return Message().mid(start, std::max(0, end - start)); }
    int characterCount() const override { return int(Message().size()); }

protected:
    int Offset(int position) const override { return int(MessageView()->Offset(position)); }
    int Position(int offset) const override { return MessageView()->Position(offset); }

    // From the end of the paragraph before, or the message's start, to the
    // end of this one, or the message's end.
    Range ParagraphAt(int offset) const override
    {
        const QString &message = Message();
        int start = offset;
        while (start > 0) {
            const qsizetype end = start - 1 + ParagraphEnd(message, start - 1);
            // A line break of two characters ends its paragraph after both.
            if (end > start - 1 && end <= offset)
                break;
            --start;
        }
        int end = start;
        while (end < message.size() && ParagraphEnd(message, end) == 0)
            ++end;
        if (end < message.size())
            end += int(ParagraphEnd(message, end));
        return {start, end};
    }

private:
    TMessageView *MessageView() const { return static_cast<TMessageView *>(widget()); }
    const QString &Message() const { return MessageView()->Text(); }
};

} // namespace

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

TBoxText::TBoxText(const QString &message, const QString &closing, QWidget *parent)
    : QWidget(parent), message_(new TMessageView(message, this)), closing_(new QLabel(closing, this))
{
    closing_->setTextFormat(Qt::PlainText);
    closing_->setWordWrap(true);
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(QMargins());
    lines->addWidget(message_, 0, Qt::AlignLeft);
    lines->addWidget(closing_, 0, Qt::AlignLeft);
}

QString TBoxText::Text() const { return message_->Message() + QStringLiteral("\n\n") + closing_->text(); }

void TBoxText::Fit(int maxWidth, int maxHeight)
{
    const QFontMetrics metrics(font());
    const QSize closing =
        metrics.boundingRect(QRect(0, 0, std::max(1, maxWidth), QWIDGETSIZE_MAX), Qt::TextWordWrap, closing_->text())
            .size();
    closing_->setFixedSize(closing);
    // The empty line.
    layout()->setSpacing(metrics.lineSpacing());
    message_->Fit(maxWidth, maxHeight - metrics.lineSpacing() - closing.height());
}

TErrorBox::TErrorBox(const QString &title, const QString &message, const QString &closing, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      icon_(new QLabel(this)),
      text_(new TBoxText(message, closing, this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(title);
    setModal(true);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()
                         ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                         .pixmap(QSize(iconSize, iconSize), devicePixelRatio()));
    // The message box's own font, where the desktop has one.
    text_->setFont(QApplication::font("QMessageBoxLabel"));

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(icon_, 0, 0, Qt::AlignTop);
    grid->addWidget(text_, 0, 1, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(buttons_, 1, 0, 1, 2);

    QPushButton *ok = buttons_->button(QDialogButtonBox::Ok);
    // O is OK's access key; Cancel has none.
    ok->setText(QStringLiteral("&OK"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel; Escape and the close button reject too.
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The focus rectangle follows the keyboard (see paintEvent).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        if (isAncestorOf(from) || isAncestorOf(to))
            update();
    });
}

// Sized to the screen the box comes up on, on the owner's: as wide as a message
// box is at most, never wider than the screen, and never taller.
void TErrorBox::Fit()
{
    QWidget *owner = parentWidget();
    QScreen *screen = owner ? owner->screen() : this->screen();
    const QRect available = screen->availableGeometry();
    // The window manager's frame, as large as the owner's, or a title bar.
    QSize frame(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    if (owner && owner->isVisible())
        frame = owner->frameGeometry().size() - owner->size();
    const QSize room = available.size() - frame;

    auto *grid = static_cast<QGridLayout *>(layout());
    const QMargins margins = grid->contentsMargins();
    const int widest =
        std::min(room.width(), std::max(std::min(available.width() / 2, 500),
                                        buttons_->sizeHint().width() + margins.left() + margins.right()));
    const int besideText = margins.left() + margins.right() + icon_->sizeHint().width() + grid->horizontalSpacing();
    const int aboveAndBelow =
        margins.top() + margins.bottom() + grid->verticalSpacing() + buttons_->sizeHint().height();
    text_->Fit(widest - besideText, room.height() - aboveAndBelow);
    grid->activate();
}

void TErrorBox::showEvent(QShowEvent *event)
{
    Fit();
#if QT_CONFIG(accessibility)
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
#endif
    // Centres the box on its owner, within the screen.
    QDialog::showEvent(event);
}

void TErrorBox::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The style's focus rectangle round whichever of the message, OK and
    // Cancel has the keyboard. The message shows no focus of its own (it has
    // no frame, and its caret may be out of sight); and a style may draw the
    // default button alike with and without the keyboard (Fusion does since
    // Qt 6.8), while OK is the default whenever the message has the keyboard.
    QWidget *focused = focusWidget();
    if (!focused || !focused->hasFocus())
        return;
    DrawFocusFrame(this, focused);
}

void TErrorBox::keyPressEvent(QKeyEvent *event)
{
    // As in a message box: a button's access key works without Alt.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        const int key = event->key() & ~Qt::MODIFIER_MASK;
        for (QAbstractButton *button : buttons_->buttons()) {
            const QKeySequence shortcut = button->shortcut();
            if (key != 0 && !shortcut.isEmpty() && shortcut[0].key() == key) {
                button->animateClick();
                return;
            }
        }
    }
#if defined(Q_OS_WIN) && QT_CONFIG(clipboard)
    // Ctrl+C copies the box as a Windows message box does.
    if (event->matches(QKeySequence::Copy)) {
        const QString rule = QStringLiteral("---------------------------\n");
        QString copied = rule + windowTitle() + u'\n' + rule + Text() + u'\n' + rule;
        for (QAbstractButton *button : buttons_->buttons())
            copied += button->text().remove(u'&') + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(copied + u'\n' + rule);
        return;
    }
#endif
    QDialog::keyPressEvent(event);
}

QAccessibleInterface *ErrorBoxAccessible(const QString &key, QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    if (key == QLatin1String("TErrorBox"))
        return new AlertAccessible(static_cast<TErrorBox *>(object));
    if (key == QLatin1String("TBoxText"))
        return new BoxTextAccessible(static_cast<TBoxText *>(object));
    if (key == QLatin1String("TMessageView"))
        return new MessageViewAccessible(static_cast<TMessageView *>(object));
    return nullptr;
}
