// The style's focus rectangle round a control whose own look shows the
// keyboard focus by no more than a caret, drawn by the window that holds it.
#pragma once

#include <QRect>

class QWidget;

// Where the rectangle round CONTROL goes, in WINDOW's pixels: in the room the
// window leaves round the control, as far out as the style sets a focus frame
// apart from its widget.
QRect FocusFrameRect(const QWidget *window, const QWidget *control);

// Draws the rectangle round CONTROL on WINDOW, from WINDOW's paintEvent (the
// control, drawn over it, leaves the ring round it in sight).
void DrawFocusFrame(QWidget *window, const QWidget *control);
