#pragma once
// Aids of the face attendance page tests: the English texts and theme, the
// shared attendance models of the registry emptied for each test, matched
// captures as a device sends them (UTC seconds, optional scene picture) and
// small pictures.
#include "CXmlLanguage.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvAttendanceTableModel.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace pagetest {

// A Monday; ranges start on it.
inline const QDate kMonday(2024, 3, 4);

inline void loadTexts()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
}

// The shared models, installed and emptied.
inline KvAttendanceTableModel *freshAttendanceModel()
{
    KvAttendanceTableModel::installInRegistry();
    KvAttendanceDetailTableModel::installInRegistry();
    KvAttendanceTableModel *m = Model_ServiceLocator::getAttendModel();
    m->clearObjects();
    m->faceIds.clear();
    m->personInfos.clear();
    m->restWeekdays.clear();
    KvAttendanceDetailTableModel *d = Model_ServiceLocator::getAttendanceDetailModel();
    d->clearChkList();
    d->setInfo(-1, QDate(), nullptr);
    return m;
}

inline QString pictureBase64(int n, int w = 40, int h = 50)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int((uint(n) * 47u) % 360u), 180, 210));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

inline double utc(const QDate &d, const QTime &t) { return double(QDateTime(d, t, Qt::UTC).toSecsSinceEpoch()); }

// A capture of face on date d from start to end (UTC), on channel chn.
inline QJsonObject capture(qint64 face, const QDate &d, const QTime &start, const QTime &end, const QString &uuid,
                           int chn = 0, bool background = false)
{
    QJsonObject c{{"MatchedFaceId", double(face)},
                  {"StartTime", utc(d, start)},
                  {"EndTime", utc(d, end)},
                  {"Chn", chn},
                  {"UUId", uuid}};
    if (background)
        c.insert(QStringLiteral("Background"), pictureBase64(int(qHash(uuid))));
    return c;
}

inline QJsonObject person(qint64 id, const QString &name, qint64 group = 12)
{
    return QJsonObject{{"Id", double(id)}, {"Name", name}, {"GrpId", double(group)}, {"Image1", pictureBase64(int(id))},
                       {"Age", 30},        {"Sex", 1},     {"Country", "Iran"},   {"Phone", "0912"}};
}

// The model analysed for persons over dates with these captures.
inline void analyse(KvAttendanceTableModel *m, const QList<QJsonObject> &persons, const QList<QDate> &dates,
                    const QList<QJsonObject> &captures, const QList<int> &rest = {6, 7})
{
    QMap<qint64, QJsonObject> groups;
    groups.insert(12, QJsonObject{{"Id", 12}, {"Name", "Staff"}});
    m->setPersonInfo(persons, groups);
    m->updateHeaderData(dates);
    m->setInitTime(QTime(8, 30), QTime(17, 30), rest);
    QJsonArray all;
    for (const QJsonObject &c : captures)
        all.append(c);
    m->setInfo(all);
}

inline QList<QDate> days(const QDate &first, int n)
{
    QList<QDate> out;
    for (int i = 0; i < n; ++i)
        out << first.addDays(i);
    return out;
}

inline void savePicture(QWidget *w, const QString &name)
{
    w->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace pagetest
