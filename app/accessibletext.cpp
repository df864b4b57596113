#include "accessibletext.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

TextAccessible::TextAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

void *TextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

TextAccessible::Range TextAccessible::UnitAt(int offset, QAccessible::TextBoundaryType type) const
{
    switch (type) {
    case QAccessible::NoBoundary:
        return {0, characterCount()};
    case QAccessible::LineBoundary:
        return LineAt(offset);
    case QAccessible::ParagraphBoundary:
        return ParagraphAt(offset);
    default:
        break;
    }

    // Characters, words and sentences, found in their paragraph alone.
    const Range paragraph = ParagraphAt(offset);
    const QString text = this->text(paragraph.first, paragraph.second);
    int at = offset - paragraph.first;
    if (type == QAccessible::CharBoundary) {
        if (at >= text.size())
            return {offset, offset};
        // A character as the user sees one: a surrogate pair, or a letter
        // with its combining marks, is one.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        characters.setPosition(at);
        const int start = characters.isAtBoundary() ? at : int(characters.toPreviousBoundary());
        characters.setPosition(at);
        return {paragraph.first + start, paragraph.first + int(characters.toNextBoundary())};
    }
    if (text.isEmpty())
        return {paragraph.first, paragraph.first};
    if (at == text.size())
        --at; // the end of the text: in its last unit

    // From the last start of a word (or sentence) at or before the offset,
    // or the paragraph's start, to the next start after it, or the
    // paragraph's end. Each step moves the finder one boundary on, and it
    // stops at either end, so both searches end.
    QTextBoundaryFinder units(
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, text);
    units.setPosition(at);
    while (units.position() > 0 && !(units.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        units.toPreviousBoundary();
    const int start = int(units.position());
    units.setPosition(at);
    qsizetype end;
    do {
        end = units.toNextBoundary();
    } while (end > 0 && end < text.size() && !(units.boundaryReasons() & QTextBoundaryFinder::StartOfItem));
    if (end < 0)
        end = text.size();
    return {paragraph.first + start, paragraph.first + int(end)};
}

QString TextAccessible::Answer(Range range, int *start, int *end) const
{
    *start = range.first;
    *end = range.second;
    return range.first < range.second ? text(range.first, range.second) : QString();
}

// The offset a query is about, or -1 if it lies outside the text.
static int Normalized(const QAccessibleTextInterface &text, int offset)
{
    if (offset == -2)
        return text.cursorPosition();
    const int length = text.characterCount();
    if (offset == -1)
        return length;
    return offset >= 0 && offset <= length ? offset : -1;
}

QString TextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    offset = Normalized(*this, offset);
    if (offset < 0)
        return Answer({-1, -1}, start, end);
    return Answer(UnitAt(offset, type), start, end);
}

QString TextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    offset = Normalized(*this, offset);
    if (offset < 0)
        return Answer({-1, -1}, start, end);
    const Range at = UnitAt(offset, type);
    if (at.first <= 0)
        return Answer({0, 0}, start, end);
    return Answer(UnitAt(at.first - 1, type), start, end);
}

QString TextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    offset = Normalized(*this, offset);
    if (offset < 0)
        return Answer({-1, -1}, start, end);
    const int length = characterCount();
    const Range at = UnitAt(offset, type);
    if (at.second >= length)
        return Answer({length, length}, start, end);
    return Answer(UnitAt(at.second, type), start, end);
}

EditAccessible::EditAccessible(QLineEdit *edit) : TextAccessible(edit, QAccessible::EditableText) {}

QLineEdit *EditAccessible::Edit() const { return static_cast<QLineEdit *>(widget()); }

void *EditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return TextAccessible::interface_cast(type);
}

QAccessible::State EditAccessible::state() const
{
    QAccessible::State state = TextAccessible::state();
    state.editable = true;
    state.readOnly = Edit()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString EditAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return Edit()->text();
    return TextAccessible::text(kind);
}

void EditAccessible::setText(QAccessible::Text kind, const QString &text)
{
    if (kind == QAccessible::Value)
        Edit()->setText(text);
    else
        TextAccessible::setText(kind, text);
}

QString EditAccessible::text(int start, int end) const { return Edit()->text().mid(start, std::max(0, end - start)); }
int EditAccessible::characterCount() const { return int(Edit()->text().size()); }
int EditAccessible::cursorPosition() const { return Edit()->cursorPosition(); }
void EditAccessible::setCursorPosition(int offset) { Edit()->setCursorPosition(offset); }
int EditAccessible::selectionCount() const { return Edit()->hasSelectedText() ? 1 : 0; }

void EditAccessible::selection(int index, int *start, int *end) const
{
    *start = *end = 0;
    if (index == 0 && Edit()->hasSelectedText()) {
        *start = Edit()->selectionStart();
        *end = Edit()->selectionEnd();
    }
}

void EditAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void EditAccessible::setSelection(int index, int start, int end)
{
    if (index == 0)
        Edit()->setSelection(start, end - start);
}

void EditAccessible::removeSelection(int index)
{
    if (index == 0)
        Edit()->deselect();
}

// The entry as characterRect last found it: its text, font, direction, size,
// caret and the caret's rectangle, which tells how far the entry has
// scrolled; and the rectangles of the characters that may be in sight, from
// `first` on. The text is held, so that any change to the entry's text,
// which then gets a string of its own, shows as another string.
struct EditAccessible::Shown
{
    QString text;
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QSize size;
    int cursor = -1;
    QRect caret;
    int first = 0;
    std::vector<QRect> rects; // in the entry's own pixels
};

namespace {

// Watches an entry's paint events: the entry sets how far it has scrolled as
// it paints. Each one sets `painted`.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    bool painted = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

EditAccessible::~EditAccessible() = default;

const EditAccessible::Shown &EditAccessible::ShownNow() const
{
    QLineEdit *edit = Edit();
    if (!painted_)
        painted_ = new PaintWatcher(edit);
    auto *watcher = static_cast<PaintWatcher *>(painted_.data());
    const QString text = edit->displayText();
    const bool same = shown_ && shown_->text.constData() == text.constData() && shown_->text.size() == text.size() &&
                      shown_->cursor == edit->cursorPosition() && shown_->size == edit->size() &&
                      shown_->direction == edit->layoutDirection() && shown_->font == edit->font();
    if (same && !watcher->painted)
        return *shown_;
    // Where the caret is drawn costs what the text before it costs: asked
    // only when the entry may have scrolled.
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    watcher->painted = false;
    if (same && caret == shown_->caret)
        return *shown_;

    auto shown = std::make_unique<Shown>();
    shown->text = text;
    shown->font = edit->font();
    shown->direction = edit->layoutDirection();
    shown->size = edit->size();
    shown->cursor = edit->cursorPosition();
    shown->caret = caret;
    // The text round the caret laid out as the entry lays it out, on one
    // line: the caret is in sight, and every character takes a pixel at
    // least, so no character farther from it than the entry is wide is in
    // sight. Laid out whole, a text of a million characters took more than
    // half a second, longer than a screen reader waits for an answer.
    const int reach = edit->width() + 2;
    const int from = std::max(0, shown->cursor - reach);
    const int to = int(std::min(text.size(), qsizetype(shown->cursor) + reach));
    QTextLayout layout(text.mid(from, to - from), shown->font);
    QTextOption option = layout.textOption();
    option.setTextDirection(shown->direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The caret's rectangle starts 5 pixels left of the caret.
    const qreal shift = caret.left() + 5 - line.cursorToX(shown->cursor - from);
    // The characters at the entry's edges, and one more either side for one
    // cut by an edge. Text of both directions at once may show characters
    // from more than one stretch of the text; only those between the edges'
    // are told.
    const int left = from + line.xToCursor(-shift);
    const int right = from + line.xToCursor(edit->width() - shift);
    shown->first = std::max(from, std::min(left, right) - 1);
    const int last = std::min(to, std::max(left, right) + 1);
    for (int offset = shown->first; offset < last; ++offset) {
        const qreal start = line.cursorToX(offset - from);
        const qreal end = line.cursorToX(offset + 1 - from);
        shown->rects.emplace_back(QPoint(int(shift + std::min(start, end)), caret.top()),
                                  QSize(std::max(1, int(std::abs(end - start))), caret.height()));
    }
    shown_ = std::move(shown);
    return *shown_;
}

// Where the character at OFFSET is drawn, placed by the caret, which the entry
// places as it has scrolled. A character out of sight has no rectangle: a
// screen reader that asks where a range of the text stands (the bus answers
// with a rectangle for each of its characters; flat review asks so for a
// whole line) is told where the part in sight stands, at the cost of what is
// in sight, however long the text.
QRect EditAccessible::characterRect(int offset) const
{
    const Shown &shown = ShownNow();
    const qsizetype k = qsizetype(offset) - shown.first;
    if (k < 0 || k >= qsizetype(shown.rects.size()))
        return QRect();
    const QRect rect = shown.rects[std::size_t(k)];
    if (!rect.intersects(Edit()->rect()))
        return QRect();
    return QRect(Edit()->mapToGlobal(rect.topLeft()), rect.size());
}

int EditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint at = Edit()->mapFromGlobal(point);
    return Edit()->rect().contains(at) ? Edit()->cursorPositionAt(at) : -1;
}

void EditAccessible::scrollToSubstring(int start, int end)
{
    Edit()->setCursorPosition(end);
    Edit()->setCursorPosition(start);
}

QString EditAccessible::attributes(int /*offset*/, int *start, int *end) const
{
    // One font and colour throughout.
    *start = 0;
    *end = characterCount();
    return QString();
}

void EditAccessible::deleteText(int start, int end) { Edit()->setText(Edit()->text().remove(start, end - start)); }
void EditAccessible::insertText(int offset, const QString &text)
{
    Edit()->setText(Edit()->text().insert(offset, text));
}
void EditAccessible::replaceText(int start, int end, const QString &text)
{
    Edit()->setText(Edit()->text().replace(start, end - start, text));
}

TextAccessible::Range EditAccessible::ParagraphAt(int /*offset*/) const { return {0, characterCount()}; }
TextAccessible::Range EditAccessible::LineAt(int /*offset*/) const { return {0, characterCount()}; }

PlainTextAccessible::PlainTextAccessible(QPlainTextEdit *view) : TextAccessible(view, QAccessible::EditableText) {}

QPlainTextEdit *PlainTextAccessible::View() const { return static_cast<QPlainTextEdit *>(widget()); }

QAccessible::State PlainTextAccessible::state() const
{
    QAccessible::State state = TextAccessible::state();
    state.readOnly = View()->isReadOnly();
    state.editable = !state.readOnly;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

int PlainTextAccessible::ViewportIndex() const
{
    for (int index = 0; index < TextAccessible::childCount(); ++index) {
        if (const QAccessibleInterface *child = TextAccessible::child(index);
            child && child->object() == View()->viewport())
            return index;
    }
    return -1;
}

int PlainTextAccessible::childCount() const { return TextAccessible::childCount() - (ViewportIndex() >= 0 ? 1 : 0); }

QAccessibleInterface *PlainTextAccessible::child(int index) const
{
    const int viewport = ViewportIndex();
    return index < 0 ? nullptr : TextAccessible::child(viewport >= 0 && index >= viewport ? index + 1 : index);
}

int PlainTextAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const int index = TextAccessible::indexOfChild(child);
    const int viewport = ViewportIndex();
    if (index < 0 || index == viewport)
        return -1;
    return viewport >= 0 && index > viewport ? index - 1 : index;
}

QString PlainTextAccessible::text(int start, int end) const
{
    QTextCursor cursor(View()->document());
    cursor.setPosition(Position(start));
    cursor.setPosition(Position(end), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

int PlainTextAccessible::characterCount() const { return Offset(View()->document()->characterCount() - 1); }
int PlainTextAccessible::cursorPosition() const { return Offset(View()->textCursor().position()); }
void PlainTextAccessible::setCursorPosition(int offset) { Select(offset, offset); }
int PlainTextAccessible::selectionCount() const { return View()->textCursor().hasSelection() ? 1 : 0; }

void PlainTextAccessible::selection(int index, int *start, int *end) const
{
    *start = *end = 0;
    const QTextCursor cursor = View()->textCursor();
    if (index == 0 && cursor.hasSelection()) {
        *start = Offset(cursor.selectionStart());
        *end = Offset(cursor.selectionEnd());
    }
}

void PlainTextAccessible::addSelection(int start, int end) { Select(start, end); }

void PlainTextAccessible::setSelection(int index, int start, int end)
{
    if (index == 0)
        Select(start, end);
}

void PlainTextAccessible::removeSelection(int index)
{
    if (index == 0)
        setCursorPosition(cursorPosition());
}

void PlainTextAccessible::Select(int anchor, int offset)
{
    QTextCursor cursor = View()->textCursor();
    cursor.setPosition(Position(anchor));
    cursor.setPosition(Position(offset), QTextCursor::KeepAnchor);
    View()->setTextCursor(cursor);
}

// The view's lines in sight as characterRect last found them: the
// rectangle of each character on them, in the viewport's pixels, from offset
// `first` on; the length of the text; and the height of a line. Found again
// once the watcher (below) has seen a change, or the view has scrolled or
// changed its size.
struct PlainTextAccessible::Sight
{
    int first = 0;
    std::vector<QRect> rects;
    int length = 0;
    int lineHeight = 1;
    QPoint scrolled;
    QSize size;
};

namespace {

// Watches a text view for anything after which it may show its text
// elsewhere: a change to the text or its layout, a scroll, a new size, font or
// direction, and each paint. Each sets `changed`.
class ViewWatcher : public QObject
{
public:
    explicit ViewWatcher(QPlainTextEdit *view) : QObject(view), document(view->document())
    {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        const auto stale = [this] { changed = true; };
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        connect(layout, &QAbstractTextDocumentLayout::update, this, stale);
        connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, stale);
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, stale);
        connect(document, &QTextDocument::contentsChange, this, stale);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, stale);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, stale);
    }
    const QTextDocument *document;
    bool changed = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::StyleChange:
            changed = true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

PlainTextAccessible::~PlainTextAccessible() = default;

const PlainTextAccessible::Sight &PlainTextAccessible::SightNow() const
{
    QPlainTextEdit *view = View();
    QTextDocument *document = view->document();
    auto *watcher = static_cast<ViewWatcher *>(watcher_.data());
    if (!watcher || watcher->document != document) {
        delete watcher;
        watcher = new ViewWatcher(view);
        watcher_ = watcher;
    }
    QWidget *port = view->viewport();
    const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    if (sight_ && !watcher->changed && sight_->scrolled == scrolled && sight_->size == port->size())
        return *sight_;
    watcher->changed = false;

    auto sight = std::make_unique<Sight>();
    sight->scrolled = scrolled;
    sight->size = port->size();
    sight->length = characterCount();
    sight->lineHeight = std::max(1, view->fontMetrics().lineSpacing());
    const QRect shown = port->rect();
    int first = -1;
    // From the block at the viewport's top, line by line, as the view paints
    // them, until a line starts below the viewport.
    QTextCursor at(document);
    at.setPosition(view->cursorForPosition(QPoint()).position());
    bool below = false;
    for (QTextBlock block = at.block(); block.isValid() && !below; block = block.next()) {
        if (!block.isVisible())
            continue;
        document->documentLayout()->blockBoundingRect(block); // laid out, if it is not yet
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            continue;
        at.setPosition(block.position());
        const QRect firstLine = view->cursorRect(at);
        // Where x = 0 of the block's lines is in the viewport, and the first
        // line's top.
        const qreal origin = firstLine.left() - layout->lineAt(0).cursorToX(0);
        const qreal top = layout->lineAt(0).y();
        const int base = Offset(block.position());
        const QTextBlock following = block.next();
        const bool endsLine = !following.isValid() || Offset(following.position()) != base + block.length() - 1;
        // Each line in sight is laid out again on its own, as wide as the
        // view's and with its options, in the block's direction, found once:
        // Qt looks for the direction of a paragraph whose direction follows
        // its text at every place asked in it, through the whole paragraph
        // where it holds no letter (digits alone).
        const QString text = block.text();
        QTextOption option = layout->textOption();
        if (option.textDirection() == Qt::LayoutDirectionAuto)
            option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine line = layout->lineAt(k);
            const QRect rect(0, firstLine.top() + qRound(line.y() - top), 1, qRound(line.height()));
            if (rect.bottom() < shown.top())
                continue;
            if (rect.top() > shown.bottom()) {
                below = true;
                break;
            }
            QTextLayout alone(text.mid(line.textStart(), line.textLength()), document->defaultFont());
            alone.setTextOption(option);
            alone.beginLayout();
            QTextLine own = alone.createLine();
            own.setLineWidth(line.width());
            alone.endLayout();
            // From the line's own layout to the viewport, within the line:
            // the blanks at a wrapped line's end take no room there.
            const qreal shift = origin + line.x() - own.x();
            const auto within = [&](qreal x) {
                return std::clamp(shift + x, origin + line.x(), origin + line.x() + line.width());
            };
            // The last line holds the block's end too, where its line break
            // stands, unless the text goes on at the next block's start
            // without one (a block that is a piece of a longer paragraph).
            const int count = line.textLength() + (k + 1 < layout->lineCount() || !endsLine ? 0 : 1);
            for (int i = 0; i < count; ++i) {
                const qreal x = within(own.cursorToX(i));
                const qreal next = within(own.cursorToX(std::min(i + 1, line.textLength())));
                const QRect character(QPoint(qRound(std::min(x, next)), rect.top()),
                                      QSize(std::max(1, qRound(std::abs(next - x))), rect.height()));
                const int offset = base + line.textStart() + i;
                if (first < 0)
                    first = offset;
                // A paragraph end of two characters has one place in the
                // document: both are drawn there.
                const std::size_t index = std::size_t(offset - first);
                if (index >= sight->rects.size())
                    sight->rects.resize(index + 1, character);
                sight->rects[index] = character;
            }
        }
    }
    sight->first = std::max(0, first);
    sight_ = std::move(sight);
    return *sight_;
}

// Where the character at OFFSET is drawn, on the lines the view shows, laid
// out once as the view lays them out; answered at the cost of what is in
// sight, however long the text (the bus asks about each character of a range,
// and flat review about the whole text). A character scrolled out of sight is
// not on the screen, though the view would place it over the controls round
// it: every one before the lines in sight is placed above the window, and
// every one after them below it, a line's height clear of its edge (Orca
// takes a line that touches the window for one in sight), so that a screen
// reader reviewing what the window shows passes them over.
QRect PlainTextAccessible::characterRect(int offset) const
{
    const Sight &sight = SightNow();
    if (offset < 0 || offset > sight.length)
        return QRect();
    const QWidget *port = View()->viewport();
    const qsizetype k = qsizetype(offset) - sight.first;
    if (k >= 0 && k < qsizetype(sight.rects.size())) {
        const QRect rect = sight.rects[std::size_t(k)];
        return QRect(port->mapToGlobal(rect.topLeft()), rect.size());
    }
    const QWidget *window = port->window();
    const QPoint corner = window->mapToGlobal(QPoint());
    const int y = k < 0 ? corner.y() - 2 * sight.lineHeight : corner.y() + window->height() + sight.lineHeight;
    return QRect(QPoint(port->mapToGlobal(QPoint()).x(), y), QSize(1, sight.lineHeight));
}

int PlainTextAccessible::offsetAtPoint(const QPoint &point) const
{
    QPlainTextEdit *view = View();
    const QPoint at = view->viewport()->mapFromGlobal(point);
    if (!view->viewport()->rect().contains(at))
        return -1;
    return Offset(view->cursorForPosition(at).position());
}

void PlainTextAccessible::scrollToSubstring(int start, int /*end*/)
{
    Select(start, start);
    View()->ensureCursorVisible();
}

QString PlainTextAccessible::attributes(int /*offset*/, int *start, int *end) const
{
    // One font and colour throughout.
    *start = 0;
    *end = characterCount();
    return QString();
}

// Where BLOCK starts in the text, and where the next one starts (or the text
// ends).
TextAccessible::Range PlainTextAccessible::BlockRange(const QTextBlock &block) const
{
    const QTextBlock next = block.next();
    return {Offset(block.position()),
            next.isValid() ? Offset(next.position()) : Offset(block.position() + block.length() - 1)};
}

TextAccessible::Range PlainTextAccessible::ParagraphAt(int offset) const
{
    return BlockRange(View()->document()->findBlock(Position(offset)));
}

TextAccessible::Range PlainTextAccessible::LineAt(int offset) const
{
    QTextDocument *document = View()->document();
    const int position = Position(offset);
    const QTextBlock block = document->findBlock(position);
    const Range paragraph = BlockRange(block);
    // Laid out on demand, as the view lays out only what it shows.
    document->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return paragraph;
    // The block's end, where its line break stands, is on its last line.
    const int within = position - block.position();
    const QTextLine line =
        within >= block.length() - 1 ? layout->lineAt(layout->lineCount() - 1) : layout->lineForTextPosition(within);
    if (!line.isValid())
        return paragraph;
    const int next = line.lineNumber() + 1;
    return {Offset(block.position() + line.textStart()),
            next < layout->lineCount() ? Offset(block.position() + layout->lineAt(next).textStart())
                                       : paragraph.second};
}

MemoAccessible::MemoAccessible(QPlainTextEdit *memo) : PlainTextAccessible(memo)
{
    QTextDocument *document = memo->document();
    held_ = document->toPlainText();
    QObject::connect(document, &QTextDocument::contentsChange, document,
                     [this](int from, int removed, int added) { Changed(from, removed, added); });
}

void MemoAccessible::Changed(int from, int removed, int added)
{
    QTextDocument *document = View()->document();
    // Qt counts the document's closing paragraph end in some changes (a new
    // text set whole): then the copy is taken whole again.
    const int length = document->characterCount() - 1;
    if (from + removed > held_.size() || held_.size() - removed + added != length) {
        held_ = document->toPlainText();
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(from + added, QTextCursor::KeepAnchor);
    held_.replace(from, removed, cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
}

void ReportRemovedText(QAccessibleEvent *event)
{
    // Delivered by Qt, which calls no handler while none is installed.
    QAccessible::installUpdateHandler(nullptr);
    const QAccessible::Event type = event->type();
    auto *memo = type == QAccessible::TextRemoved || type == QAccessible::TextUpdated
                     ? dynamic_cast<MemoAccessible *>(event->accessibleInterface())
                     : nullptr;
    if (!memo) {
        QAccessible::updateAccessibility(event);
    } else if (type == QAccessible::TextRemoved) {
        const auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        const int at = removal->changePosition();
        QAccessibleTextRemoveEvent held(event->object(), at, memo->Held(at, int(removal->textRemoved().size())));
        QAccessible::updateAccessibility(&held);
    } else {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        const int at = update->changePosition();
        QAccessibleTextUpdateEvent held(event->object(), at, memo->Held(at, int(update->textRemoved().size())),
                                        update->textInserted());
        QAccessible::updateAccessibility(&held);
    }
    QAccessible::installUpdateHandler(ReportRemovedText);
}

void *MemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return PlainTextAccessible::interface_cast(type);
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> MemoAccessible::relations(QAccessible::Relation match) const
{
    auto relations = PlainTextAccessible::relations(match);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && !defined(Q_OS_WIN)
    // Qt names each relation as the other object stands to this one.
    if (match & QAccessible::FlowsFrom) {
        if (QAccessibleInterface *window = QAccessible::queryAccessibleInterface(View()->window()))
            relations.append({window, QAccessible::FlowsFrom});
    }
#endif
    return relations;
}

QTextCursor MemoAccessible::Span(int start, int end) const
{
    QTextCursor cursor(View()->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

void MemoAccessible::deleteText(int start, int end)
{
    if (!View()->isReadOnly())
        Span(start, end).removeSelectedText();
}

void MemoAccessible::insertText(int offset, const QString &text)
{
    if (!View()->isReadOnly())
        Span(offset, offset).insertText(text);
}

void MemoAccessible::replaceText(int start, int end, const QString &text)
{
    if (!View()->isReadOnly())
        Span(start, end).insertText(text);
}
