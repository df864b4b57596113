// How screen readers see the error box: an alert, whose text is read whole,
// and the message in it as a text of its own, which the keyboard can reach
// where it scrolls.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The interface for the box, its text or its message view, by class name KEY;
// none for any other object.
QAccessibleInterface *BoxAccessible(const QString &key, QObject *object);
