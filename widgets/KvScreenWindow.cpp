#include "KvScreenWindow.h"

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

} // namespace kvwidgets
