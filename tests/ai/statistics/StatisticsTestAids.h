#pragma once
// Aids of the statistics kit tests: one fixed font (DejaVu Sans) so that
// pictures and PDF pages do not depend on the machine's font choice, the
// numbered language table, pictures saved into the build folder and a few
// pixel probes.
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

namespace statstest {

inline void setUpLook()
{
    kvtest::loadNumberedTexts();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    QApplication::setFont(f);
}

inline QImage grab(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

inline void savePicture(const QImage &image, const QString &name)
{
    image.save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline bool near(QColor a, QColor b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the rectangle (clipped to the image) for which pred holds.
template <class Pred>
int countPixels(const QImage &image, QRect rect, Pred pred)
{
    rect &= image.rect();
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (pred(QColor::fromRgba(image.pixel(x, y))))
                ++n;
    return n;
}

inline bool isDark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }

} // namespace statstest
