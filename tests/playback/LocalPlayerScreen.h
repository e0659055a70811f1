#pragma once
// The local player's pictures as the X server shows them: the player draws
// into a native surface that no grab of the widget sees. Include it after
// every Qt header (PreviewScreen.h takes Xlib's macros away).
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "PreviewScreen.h"

namespace lpscreen {

// The widget as the X server shows it, native surfaces included; a null
// image when the server gives none.
inline QImage shownImage(Display *x, QWidget *w)
{
    const QPoint g = w->mapToGlobal(QPoint(0, 0));
    XImage *img = XGetImage(x, DefaultRootWindow(x), g.x(), g.y(), unsigned(w->width()), unsigned(w->height()),
                            AllPlanes, ZPixmap);
    if (!img)
        return QImage();
    QImage shot(w->width(), w->height(), QImage::Format_RGB32);
    for (int j = 0; j < w->height(); ++j)
        for (int i = 0; i < w->width(); ++i)
            shot.setPixel(i, j, QRgb(XGetPixel(img, i, j)) | 0xff000000u);
    XDestroyImage(img);
    return shot;
}

} // namespace lpscreen
