// How screen readers read the program's texts: the entries, the memos and the
// error box's message.
#pragma once

#include <QAccessibleWidget>
#include <QPair>
#include <QPointer>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTextBlock;
class QTextCursor;

// A text as a screen reader reads it, by characters, words, sentences, lines
// and paragraphs. The units follow one another without gaps: a word runs from
// its start to where the next one starts, the blanks and punctuation after it
// included (what stands before a paragraph's first word is a unit of its own);
// a line runs from its start to the next line's start, its line break
// included, and is one line as the widget shows it. A unit never reaches past
// its paragraph, and only that paragraph is looked at, so that every query
// answers at once, whatever the length of the text.
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    using Range = QPair<int, int>;

    TextAccessible(QWidget *widget, QAccessible::Role role);
    // Both the widget's texts (name, description) and ranges of its text.
    using QAccessibleTextInterface::text;
    using QAccessibleWidget::text;

    void *interface_cast(QAccessible::InterfaceType type) override;

    // Offset -1 is the end of the text and -2 the caret, as the bus asks.
    // Where there is no such unit (before the first, after the last), the
    // text is empty and both ends are the offset it would have started at;
    // an offset outside the text gives -1 for both.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override;

    // The unit of TYPE that holds OFFSET, 0 to characterCount(). The end of
    // the text holds no character, and is in the last unit of every other
    // kind.
    Range UnitAt(int offset, QAccessible::TextBoundaryType type) const;

protected:
    // The paragraph that holds OFFSET, from its start to where the next one
    // starts; the last one runs to the end of the text, and holds that end.
    virtual Range ParagraphAt(int offset) const = 0;
    // The line as shown that holds OFFSET, in the same way.
    virtual Range LineAt(int offset) const = 0;

private:
    // Sets START and END to RANGE and gives its text.
    QString Answer(Range range, int *start, int *end) const;
};

// An entry: one paragraph, shown on one line.
class EditAccessible : public TextAccessible, public QAccessibleEditableTextInterface
{
public:
    explicit EditAccessible(QLineEdit *edit);
    ~EditAccessible() override;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;

    QString text(int start, int end) const override;
    int characterCount() const override;
    int cursorPosition() const override;
    void setCursorPosition(int offset) override;
    int selectionCount() const override;
    void selection(int index, int *start, int *end) const override;
    void addSelection(int start, int end) override;
    void setSelection(int index, int start, int end) override;
    void removeSelection(int index) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int *start, int *end) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int start, int end, const QString &text) override;

protected:
    Range ParagraphAt(int offset) const override;
    Range LineAt(int offset) const override;

private:
    QLineEdit *Edit() const;

    // Where the entry's characters in sight are drawn, found again once the
    // entry shows something else (see characterRect).
    struct Shown;
    const Shown &ShownNow() const;
    mutable std::unique_ptr<Shown> shown_;
    // Watches the entry's paint events, after which it may have scrolled.
    mutable QPointer<QObject> painted_;
};

// A text view on a plain text document, whose offsets are the document's
// positions unless a subclass maps them to a text of its own.
class PlainTextAccessible : public TextAccessible
{
public:
    explicit PlainTextAccessible(QPlainTextEdit *view);
    ~PlainTextAccessible() override;

    QAccessible::State state() const override;
    // The view's children but its viewport, which only shows the view's own
    // text: screen readers would stop at it as an empty, unnamed group.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    using TextAccessible::text;
    QString text(int start, int end) const override;
    int characterCount() const override;
    int cursorPosition() const override;
    void setCursorPosition(int offset) override;
    int selectionCount() const override;
    void selection(int index, int *start, int *end) const override;
    void addSelection(int start, int end) override;
    void setSelection(int index, int start, int end) override;
    void removeSelection(int index) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int *start, int *end) const override;

protected:
    QPlainTextEdit *View() const;
    // Where document position POSITION stands in the text, and back.
    virtual int Offset(int position) const { return position; }
    virtual int Position(int offset) const { return offset; }

    Range ParagraphAt(int offset) const override;
    Range LineAt(int offset) const override;

private:
    // Where the viewport is among the widget's children, or -1.
    int ViewportIndex() const;
    Range BlockRange(const QTextBlock &block) const;
    void Select(int anchor, int offset);

    // Where the view's characters in sight are drawn, found again once the
    // view shows something else (see characterRect).
    struct Sight;
    const Sight &SightNow() const;
    mutable std::unique_ptr<Sight> sight_;
    // Tells when the view may show something else.
    mutable QPointer<QObject> watcher_;
};

// A memo: an editable text view. Qt's own interface for a memo answers by
// other rules: in "ab cd\nef" it gives "f" for the character at offset
// 1,000,000, and "cd" without its line break for the word at 4
// (tests/accessibletext_test.cpp, "memo: char at a large offset" and "memo:
// word at the second"). And Qt reports the text removed from a plain text
// view as as many blanks, having no copy of it; the memo keeps one of its
// text, so that a screen reader hears what was deleted (ReportRemovedText).
class MemoAccessible : public PlainTextAccessible, public QAccessibleEditableTextInterface
{
public:
    explicit MemoAccessible(QPlainTextEdit *memo);

    void *interface_cast(QAccessible::InterfaceType type) override;
    // The memo's text flows to its window (Qt 6.8 and later; not on Windows):
    // Orca 48's Say All reads on from a text outside a document to the next
    // object of the window unless the text flows elsewhere, and from the
    // window it reads no further.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int start, int end, const QString &text) override;

    // The LENGTH characters from START as the memo held them before the
    // change being reported: Qt reports a change before the copy takes it.
    QString Held(int start, int length) const { return held_.mid(start, length); }

private:
    QTextCursor Span(int start, int end) const;
    void Changed(int from, int removed, int added);

    QString held_;
};

// Delivers EVENT to screen readers, a removal from a memo with the text
// removed.
void ReportRemovedText(QAccessibleEvent *event);
