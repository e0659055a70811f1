#pragma once
// The product code of the tree, read by the checks that look over every
// source file: everything but the tests, tools and benchmarks.
#include "KvProductSources.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace kvsources {

inline QString treeRoot() { return QDir::cleanPath(kvtest::sourceDir() + QStringLiteral("/..")); }

// The files of product code, relative to the tree root.
inline QStringList productSources()
{
    static const QStringList skipped{QStringLiteral("tests"),   QStringLiteral("tools"),     QStringLiteral("bench"),
                                     QStringLiteral("build"),   QStringLiteral("docs"),      QStringLiteral("resources"),
                                     QStringLiteral("scripts"), QStringLiteral("cmake")};
    QStringList files;
    const QDir root(treeRoot());
    QSet<QString> buildFolders;
    for (const QString &top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (kvtest::isBuildFolder(top))
            buildFolders << top;
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = root.relativeFilePath(it.next());
        const QString top = rel.section(QLatin1Char('/'), 0, 0);
        if (!rel.contains(QLatin1Char('/')) || skipped.contains(top) || top.startsWith(QLatin1Char('.'))
            || buildFolders.contains(top))
            continue;
        files << rel;
    }
    files.sort();
    return files;
}

inline QString readSource(const QString &rel)
{
    QFile f(treeRoot() + QLatin1Char('/') + rel);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// "file:line: text" of a match, for the failure message.
inline QString where(const QString &rel, const QString &text, const QRegularExpressionMatch &hit)
{
    const int line = text.leftRef(hit.capturedStart()).count(QLatin1Char('\n')) + 1;
    return QStringLiteral("%1:%2: %3").arg(rel).arg(line).arg(hit.captured().trimmed());
}

} // namespace kvsources
