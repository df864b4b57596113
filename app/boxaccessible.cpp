#include "boxaccessible.h"

#include "accessibletext.h"
#include "errorbox.h"
#include "messageview.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The box: an alert, described by its whole text. Orca reads an alert as it
// comes up from its labels, or from its description where it has none (Orca
// 43), or from its description first (Orca 48). The box has no labels: the
// message and the closing lines are texts of their own, each in the tree
// once and where it is shown, which a screen reader reviews line by line.
// So the alert is read once and whole from its description, and flat review
// reads each line of the box once.
class AlertAccessible : public QAccessibleWidget
{
public:
    explicit AlertAccessible(TErrorBox *box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return static_cast<TErrorBox *>(widget())->Text();
        return QAccessibleWidget::text(kind);
    }
};

// The closing lines, a word-wrapped label of plain text, as a paragraph whose
// lines are those the label shows, where it shows them.
class ClosingAccessible : public TextAccessible
{
public:
    explicit ClosingAccessible(QLabel *label) : TextAccessible(label, QAccessible::Paragraph) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = TextAccessible::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }
    using TextAccessible::text;
#ifdef Q_OS_WIN
    // UI Automation's screen readers read a text element by its name.
    // (Over AT-SPI the paragraph is read from its text, which a name would
    // repeat.)
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return Text();
        return TextAccessible::text(kind);
    }
#endif
    QString text(int start, int end) const override { return Text().mid(start, std::max(0, end - start)); }
    int characterCount() const override { return int(Text().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    void addSelection(int, int) override {}
    void setSelection(int, int, int) override {}
    void removeSelection(int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

    QRect characterRect(int offset) const override
    {
        QTextLayout layout;
        const QPointF origin = Lay(layout);
        const QTextLine line = layout.lineForTextPosition(offset);
        if (offset < 0 || offset >= characterCount() || !line.isValid())
            return QRect();
        const qreal left = line.cursorToX(offset);
        const qreal right = offset + 1 < line.textStart() + line.textLength() ? line.cursorToX(offset + 1) : left + 1;
        const QRectF rect(origin + QPointF(std::min(left, right), line.y()),
                          QSizeF(std::max(1.0, std::abs(right - left)), line.height()));
        return QRect(widget()->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        QTextLayout layout;
        const QPointF at = QPointF(widget()->mapFromGlobal(point)) - Lay(layout);
        for (int k = 0; k < layout.lineCount(); ++k) {
            const QTextLine line = layout.lineAt(k);
            if (at.y() >= line.y() && at.y() < line.y() + line.height())
                return line.xToCursor(at.x());
        }
        return -1;
    }

protected:
    // From the line break before, or the start, to the one after, or the end.
    Range ParagraphAt(int offset) const override
    {
        const QString &text = Text();
        const int start = offset > 0 ? int(text.lastIndexOf(u'\n', offset - 1)) + 1 : 0;
        const qsizetype brk = text.indexOf(u'\n', offset);
        return {start, brk < 0 ? int(text.size()) : int(brk) + 1};
    }
    Range LineAt(int offset) const override
    {
        QTextLayout layout;
        Lay(layout);
        for (int k = 0; k < layout.lineCount(); ++k) {
            const QTextLine line = layout.lineAt(k);
            const int end = k + 1 < layout.lineCount() ? layout.lineAt(k + 1).textStart() : characterCount();
            if (offset < end || k + 1 == layout.lineCount())
                return {line.textStart(), end};
        }
        return {0, characterCount()};
    }

private:
    QLabel *Label() const { return static_cast<QLabel *>(widget()); }
    QString Text() const { return Label()->text(); }

    // Lays the text out into LAYOUT as the label draws it, wrapped at its
    // width and centred in its height; gives where the layout's origin
    // stands in the label.
    QPointF Lay(QTextLayout &layout) const
    {
        QLabel *label = Label();
        QString text = Text();
        text.replace(u'\n', QChar::LineSeparator);
        layout.setText(text);
        layout.setFont(label->font());
        QTextOption option(label->alignment());
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(label->layoutDirection());
        layout.setTextOption(option);
        const QRect contents = label->contentsRect();
        const qreal leading = QFontMetricsF(label->font()).leading();
        qreal height = -leading;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(contents.width());
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        const qreal shift = label->alignment() & Qt::AlignVCenter ? (contents.height() - height) / 2 : 0;
        return QPointF(contents.topLeft()) + QPointF(0, std::max<qreal>(0, shift));
    }
};

// The message as a screen reader reads it: a read-only text whose characters,
// words, sentences and paragraphs are the message's own, whatever pieces the
// view holds it in, and whose lines are those the view shows. Offsets here
// are offsets in the message.
class MessageViewAccessible : public PlainTextAccessible
{
public:
    explicit MessageViewAccessible(TMessageView *view) : PlainTextAccessible(view) {}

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

QAccessibleInterface *BoxAccessible(const QString &key, QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    if (key == QLatin1String("TErrorBox"))
        return new AlertAccessible(static_cast<TErrorBox *>(object));
    if (key == QLatin1String("TClosingLines"))
        return new ClosingAccessible(static_cast<QLabel *>(object));
    if (key == QLatin1String("TMessageView"))
        return new MessageViewAccessible(static_cast<TMessageView *>(object));
    return nullptr;
}
