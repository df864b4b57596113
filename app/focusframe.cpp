/*
 * Works out and paints a focus rectangle in the window's own coordinates, so that a painter on the
 * window can ring a control inside it.
 */
#include "focusframe.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

QRect FocusFrameRect(const QWidget *window, const QWidget *control)
{
    QStyleOption option;
    option.initFrom(control);
    const int across = window->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, control);
    const int down = window->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, &option, control);
    // A control at (10, 20), 80 by 24, with margins 2 across and 3 down gives (8, 17), 84 by 30.
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-across, -down, across, down);
}

void DrawFocusFrame(QWidget *window, const QWidget *control)
{
    QStyleOptionFocusRect option;
    option.initFrom(control);
    option.backgroundColor = window->palette().color(QPalette::Window);
    option.rect = FocusFrameRect(window, control);
    QPainter painter(window);
    window->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, window);
}
