#include "boxaccessible.h"

#include "accessibletext.h"
#include "errorbox.h"
#include "messageview.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace {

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

QAccessibleInterface *BoxAccessible(const QString &key, QObject *object)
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
