#pragma once
// Aids of the alarm page tests: the language texts, the last message of the
// pop-up, mouse gestures sent straight to a widget, and saved pictures.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace alarmui {

inline void loadLanguage()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
}

inline QString lastMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

inline void clearMessage()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
}

inline void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press at from, move to to, release at to.
inline void drag(QWidget *w, const QPoint &from, const QPoint &to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

inline QString savePicture(QWidget *w, const QString &name)
{
    w->show();
    QApplication::processEvents();
    QDir().mkpath(kvtest::pictureDir());
    const QString path = kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}

} // namespace alarmui
