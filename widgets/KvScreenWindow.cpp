#include "KvScreenWindow.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMargins>
#include <QWidget>

namespace kvwidgets {

void showBypassingWindowManager(QWidget *widget)
{
    if (!widget)
        return;
    const QRect geometry = widget->geometry();
    if (!(widget->windowFlags() & Qt::BypassWindowManagerHint)) {
        widget->hide();
        widget->setWindowFlags(Qt::BypassWindowManagerHint);
    }
    widget->setGeometry(geometry);
    widget->setWindowState(Qt::WindowMaximized);
    widget->show();
}

void fitFramedWindowToScreen(QWidget *window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    window->setGeometry(QApplication::desktop()->availableGeometry(window).marginsRemoved(margins));
}

} // namespace kvwidgets
