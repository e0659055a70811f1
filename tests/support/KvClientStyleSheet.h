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

} // namespace kvtest
