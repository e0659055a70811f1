#pragma once
// The client's own style sheet (the one the client installs at start) for the
// pictures of a test: in force while the object lives, the plain style after.
// Tests that use it link the theme (kv_theme).
#include "KvThemeResources.h"

#include <QApplication>
#include <QFile>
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

} // namespace kvtest
