#include "accessibility.h"

#include "accessibletext.h"
#include "boxaccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPlainTextEdit>

#if QT_CONFIG(accessibility)
namespace {

// A plain top-level QWidget reaches screen readers as a mere pane, which they
// do not announce; the form is the program's window and says so.
QAccessibleInterface *FormAccessible(const QString &key, QObject *object)
{
    if (key != QLatin1String("TForm") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

// Entries and memos answer a screen reader's every question on their text
// themselves (see accessibletext.h): for an entry, Qt would take its words
// and sentences from a generic lookup that does not end at the text's end.
QAccessibleInterface *ControlTextAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("TEdit"))
        return new EditAccessible(static_cast<QLineEdit *>(object));
    if (key == QLatin1String("TMemo"))
        return new MemoAccessible(static_cast<QPlainTextEdit *>(object));
    return nullptr;
}

} // namespace
#endif

void InstallAccessibility()
{
#if QT_CONFIG(accessibility)
    QAccessible::installFactory(FormAccessible);
    QAccessible::installFactory(ControlTextAccessible);
    QAccessible::installFactory(BoxAccessible);
    QAccessible::installUpdateHandler(ReportRemovedText);
#endif
}
