#include "ResFun.h"

#include "KvAppPaths.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

QString ResFun::strTheme = QStringLiteral("darkgreen");

namespace {

struct KindPath {
    const char *prefix;
    const char *folder;
    const char *suffix;
};

const KindPath kKinds[] = {
    {":/png/res/", "/png/", ".png"},
    {":/icon/res/", "/icon/", ".icon"},
    {":/qss/res/", "/", ".qss"},
    {":/png/res/", "/png/", ".gif"},
    {":/png/res/", "/png/", ".bmp"},
    {":/png/res/", "/png/", ".svg"},
};

bool isPictureKind(int kind)
{
    return kind == ResFun::Png || kind == ResFun::Gif || kind == ResFun::Bmp || kind == ResFun::Svg;
}

// A name the theme lacks gives an empty picture and the control falls back
// to text or to nothing: the log says so once per path, not on every repaint.
void reportIfMissing(const QString &path)
{
    if (QFile::exists(path))
        return;
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(path))
        return;
    reported.insert(path);
    qWarning().noquote() << "theme picture missing:" << path;
}

} // namespace

QString ResFun::GetResUrlByName(const QString &name, int kind, bool withSuffix)
{
    if (kind < 0 || kind >= int(sizeof(kKinds) / sizeof(kKinds[0])))
        return QString();
    const KindPath &k = kKinds[kind];
    QString path = QLatin1String(k.prefix) + strTheme + QLatin1String(k.folder) + name;
    // Without the suffix the caller completes the path; only a whole one is checked.
    if (withSuffix) {
        path += QLatin1String(k.suffix);
        if (isPictureKind(kind))
            reportIfMissing(path);
    }
    return path;
}

QString ResFun::GetPngResUrlByName(const QString &name, bool withSuffix, const QString &)
{
    return GetResUrlByName(name, Png, withSuffix);
}

QString ResFun::GetSvgResUrlByName(const QString &name, bool withSuffix) { return GetResUrlByName(name, Svg, withSuffix); }
QString ResFun::GetGifResUrlByName(const QString &name, bool withSuffix) { return GetResUrlByName(name, Gif, withSuffix); }
QString ResFun::GetBmpResUrlByName(const QString &name, bool withSuffix) { return GetResUrlByName(name, Bmp, withSuffix); }
QString ResFun::GetIconResUrlByName(const QString &name, bool withSuffix) { return GetResUrlByName(name, Icon, withSuffix); }

QString ResFun::GetQrcHtml(const QString &name, bool withSuffix)
{
    QString url = QStringLiteral("qrc:/html/html/") + name;
    if (withSuffix)
        url += QStringLiteral(".html");
    qDebug() << "html:" << name << url;
    return url;
}

QString ResFun::GetHtmlImage(const QString &name, bool withSuffix)
{
    QString path = QStringLiteral(":/html/html/image/") + name;
    if (withSuffix)
        path += QStringLiteral(".png");
    return path;
}

QString ResFun::GetImageFromFile(const QString &fileName)
{
    const QString skin = kv::appDir() + QStringLiteral("/skin/") + fileName;
    if (QFileInfo::exists(skin))
        return skin;
    return GetResUrlByName(fileName, Png, false);
}

QIcon ResFun::GetWindowIcon(const QString &fileName) { return QIcon(GetImageFromFile(fileName)); }

void ResFun::SetCurTheme(int) { strTheme = QStringLiteral("darkgreen"); }
