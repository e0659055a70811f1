#pragma once
// A language table whose text of id n reads "T<n>" (or "T<n> %1" for the ids
// that take an argument), loaded once per test program, so that tests tell
// fixed keys and translated texts apart.
#include "CXmlLanguage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

namespace kvtest {

inline bool writeNumberedTexts(const QString &path, const std::function<bool(int)> &takesArgument = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n";
    for (int id = 0; id < 4780; ++id) {
        if (takesArgument && takesArgument(id))
            out << "<string>T" << id << " %1</string>\n";
        else
            out << "<string>T" << id << "</string>\n";
    }
    out << "</language>\n";
    return true;
}

inline void loadNumberedTexts(const std::function<bool(int)> &takesArgument = {})
{
    static QTemporaryDir dir;
    static bool loaded = false;
    if (loaded)
        return;
    const QString path = dir.path() + QStringLiteral("/texts.xml");
    if (!writeNumberedTexts(path, takesArgument))
        return;
    InitXmlLanguage(path);
    loaded = true;
}

// Loads the table again (no argument texts), for tests of a program whose
// other tests load or unload a table of their own.
inline void reloadNumberedTexts()
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/texts.xml");
    if (QFile::exists(path) || writeNumberedTexts(path))
        InitXmlLanguage(path);
}

} // namespace kvtest
