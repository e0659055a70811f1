#pragma once
// Aids of the AI chooser tests: a language table whose text n reads "T<n>"
// (so fixed keys and translated texts are told apart), pictures saved into
// the build folder, and a modal run of a Dialog_Base driven from inside.
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace aitest {

inline QString T(int id) { return QStringLiteral("T%1").arg(id); }

inline void loadNumberedTexts()
{
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    kvtest::loadNumberedTexts();
}

// Pictures are taken in the theme's own look, as the client shows them.
inline void applyThemeStyle()
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    if (qss.open(QIODevice::ReadOnly) && qApp)
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
}

// While it lives, the English texts and the theme's look; then the numbered
// texts and no style sheet again.
struct EnglishThemeLook {
    EnglishThemeLook()
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        applyThemeStyle();
    }
    ~EnglishThemeLook()
    {
        qApp->setStyleSheet(QString());
        kvtest::reloadNumberedTexts();
    }
};

inline void savePicture(QWidget *w, const QString &name)
{
    w->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs `step` once the event loop of a modal exec() is running.
inline void whenRunning(const std::function<void()> &step) { QTimer::singleShot(0, step); }

} // namespace aitest
