// How screen readers see the error box: an alert, whose text is read whole,
// and the message and the closing lines in it as texts of their own; the
// keyboard reaches the message where it scrolls.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The interface for the box, its message view or its closing lines, by class name KEY;
// none for any other object.
QAccessibleInterface *BoxAccessible(const QString &key, QObject *object);
