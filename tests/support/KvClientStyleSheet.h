#pragma once
// The client's own style sheet (the one the client installs at start) for the
// pictures of a test: in force while the object lives, the plain style after.
// Tests that use it link the theme (kv_theme).
#include "KvThemeResources.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace kvtest {

class ClientStyleSheet {
public:
    ClientStyleSheet()
    {
        kvInitThemeResources();
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        m_ok = qss.open(QIODevice::ReadOnly);
        if (m_ok)
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        QApplication::processEvents();
    }
    ~ClientStyleSheet() { qApp->setStyleSheet(QString()); }
    ClientStyleSheet(const ClientStyleSheet &) = delete;
    ClientStyleSheet &operator=(const ClientStyleSheet &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// The brightest grey level inside a part of a picture (0 when the part lies
// outside it): light text on the dark style reads high, black text low.
inline int brightestGray(const QImage &picture, const QRect &part = QRect())
{
    const QRect r = (part.isNull() ? picture.rect() : part) & picture.rect();
    int most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            most = qMax(most, qGray(picture.pixel(x, y)));
    return most;
}

// The contrast ratio of two colours (1 to 21), as the web's accessibility
// rules measure it: text needs 4.5, a control's picture 3.
inline double contrastRatio(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The best contrast of any pixel of a part of a picture against its ground.
inline double bestContrast(const QImage &picture, const QRect &part, QRgb ground)
{
    const QRect r = part & picture.rect();
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, contrastRatio(picture.pixel(x, y), ground));
    return best;
}

} // namespace kvtest
