#include "KvFileAside.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString stamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::number(d.year()) + twoDigits(d.month()) + twoDigits(d.day()) + QLatin1Char('-') +
           twoDigits(t.hour()) + twoDigits(t.minute()) + twoDigits(t.second());
}

} // namespace

QString datedAsideName(const QString &path, const QDateTime &when)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + stamp(when);
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + suffix;
    return name;
}

QString moveAside(const QString &path, const QDateTime &when)
{
    const QString aside = datedAsideName(path, when);
    return QFile::rename(path, aside) ? aside : QString();
}

QString copyAside(const QString &path, const QDateTime &when)
{
    const QString aside = datedAsideName(path, when);
    return QFile::copy(path, aside) ? aside : QString();
}

} // namespace kv
