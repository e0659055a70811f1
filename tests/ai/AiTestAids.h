#pragma once
// Aids of the AI chooser tests: a language table whose text n reads "T<n>"
// (so fixed keys and translated texts are told apart), pictures saved into
// the build folder, and a modal run of a Dialog_Base driven from inside.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace aitest {

inline QString T(int id) { return QStringLiteral("T%1").arg(id); }

inline void loadNumberedTexts()
{
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    static QTemporaryDir dir;
    static bool loaded = false;
    if (loaded)
        return;
    const QString path = dir.path() + QStringLiteral("/texts.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n";
    for (int id = 0; id <= 3200; ++id)
        out << "<string>T" << id << "</string>\n";
    out << "</language>\n";
    out.flush();
    file.close();
    InitXmlLanguage(path);
    loaded = true;
}

// Pictures are taken in the theme's own look, as the client shows them.
inline void applyThemeStyle()
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    if (qss.open(QIODevice::ReadOnly) && qApp)
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
}

inline void savePicture(QWidget *w, const QString &name)
{
    w->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs `step` once the event loop of a modal exec() is running.
inline void whenRunning(const std::function<void()> &step) { QTimer::singleShot(0, step); }

} // namespace aitest
