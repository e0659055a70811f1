#pragma once
// Aids of the switch settings page tests: replies built from the switch
// fixtures as the window hands them over, header menus opened by a click on
// their arrow, the notices a page showed, and saved pictures.
#include "KvPortSwControlHeaderView.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "SwitchPeer.h"
#include "SwitchTestAids.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace switchtest {

// The port configuration reply of a fixture as the window hands it over.
inline QJsonObject served(const QString &fixtureName, const char *member, int type)
{
    QJsonObject reply = fixture(fixtureName).value(QLatin1String(member)).toObject();
    reply.insert(QStringLiteral("htt_status"), 200);
    reply.insert(QStringLiteral("currentIndex"), type);
    return reply;
}
inline QJsonObject portReply(const QString &fixtureName) { return served(fixtureName, "info", 152); }
inline QJsonObject advancedReply() { return served(QStringLiteral("config_18.json"), "advanced", 241); }

// {"htt_status": 200, "data": {"port": ports} + extra}.
inline QJsonObject portsReply(const QJsonArray &ports, const QJsonObject &extra = QJsonObject())
{
    return reply("port", ports, 200, extra);
}

// Clicks at a point of a header and, when a menu opens, notes the texts it
// offers and picks `pick` (or nothing). Returns the texts offered; empty
// when no menu opened.
inline QStringList clickHeader(KvPortSwControlHeaderView *header, const QPoint &at, const QString &pick = QString())
{
    QStringList offered;
    bool opened = false;
    QMetaObject::invokeMethod(
        qApp,
        [&]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (!action->isVisible())
                    continue;
                offered << action->text();
                if (action->text() == pick)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        },
        Qt::QueuedConnection);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    return opened ? offered : QStringList();
}

// Opens the menu of a section through its arrow (the header painted first).
inline QStringList pickFromHeader(KvPortSwControlHeaderView *header, int section, const QString &pick = QString())
{
    header->viewport()->grab();
    const QRect arrow = header->arrowRect(section);
    if (arrow.isNull())
        return QStringList{QStringLiteral("<no arrow>")};
    return clickHeader(header, arrow.center(), pick);
}

inline void savePagePicture(QWidget *w, const QString &name)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(kvtest::pictureDir() + QStringLiteral("/switch_settings_%1.png").arg(name));
}

} // namespace switchtest
