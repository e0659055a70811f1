#include "KvProductSources.h"

#include "KvTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace kvtest {

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString productRoot() { return QDir(sourceDir() + QStringLiteral("/..")).canonicalPath(); }

bool productTreeFound()
{
    return QFile::exists(productRoot() + QStringLiteral("/appcore/ResFun.h"))
           && QFile::exists(productRoot() + QStringLiteral("/resources/theme/pictures.manifest"));
}

ProductSource strippedSource(const QString &file, const QString &text)
{
    ProductSource s{file, text, text};
    const int n = text.size();
    auto blank = [&](QString &into, int from, int to) {
        for (int i = from; i < to && i < n; ++i)
            if (into[i] != QLatin1Char('\n'))
                into[i] = QLatin1Char(' ');
    };
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            int end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(s.code, i, end);
            blank(s.bare, i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(s.code, i, end);
            blank(s.bare, i, end);
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n')) {
                if (text[j] == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            blank(s.bare, i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return s;
}

ProductSource productSource(const QString &file)
{
    return strippedSource(file, readText(productRoot() + QLatin1Char('/') + file));
}

bool isBuildFolder(const QString &top)
{
    return top.startsWith(QLatin1String("build"))
           || QFile::exists(productRoot() + QLatin1Char('/') + top + QStringLiteral("/CMakeCache.txt"));
}

QList<ProductSource> productSources()
{
    const QString root = productRoot();
    const QSet<QString> skipped = {QStringLiteral("tests"), QStringLiteral("bench")};
    QSet<QString> buildFolders;
    for (const QString &top : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (isBuildFolder(top))
            buildFolders << top;
    QList<ProductSource> sources;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = path.mid(root.size() + 1);
        const QString top = file.section(QLatin1Char('/'), 0, 0);
        if (!file.contains(QLatin1Char('/')) || skipped.contains(top) || buildFolders.contains(top)
            || top.startsWith(QLatin1Char('.')))
            continue;
        sources << strippedSource(file, readText(path));
    }
    return sources;
}

int lineAt(const ProductSource &s, int offset) { return int(s.code.leftRef(offset).count(QLatin1Char('\n'))) + 1; }

QList<SourceLiteral> literalsOf(const ProductSource &s)
{
    QList<SourceLiteral> out;
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    auto it = quoted.globalMatch(s.code);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int at = m.capturedStart();
        // A quote inside a character literal or a blanked comment is no literal.
        if (s.bare[at] != QLatin1Char('"'))
            continue;
        const int lineStart = s.code.lastIndexOf(QLatin1Char('\n'), at) + 1;
        if (s.code.mid(lineStart, at - lineStart).trimmed().startsWith(QLatin1Char('#')))
            continue; // #include and other preprocessor lines
        out << SourceLiteral{m.captured(1), at, lineAt(s, at)};
    }
    return out;
}

QString statementAt(const ProductSource &s, int offset)
{
    int from = offset;
    while (from > 0 && s.bare[from - 1] != QLatin1Char(';') && s.bare[from - 1] != QLatin1Char('}'))
        --from;
    int to = s.bare.indexOf(QLatin1Char(';'), offset);
    to = to < 0 ? s.bare.size() : to;
    return s.bare.mid(from, to - from);
}

QString codeBefore(const ProductSource &s, int offset, int length)
{
    const int from = qMax(0, offset - length);
    return s.bare.mid(from, offset - from);
}

} // namespace kvtest
