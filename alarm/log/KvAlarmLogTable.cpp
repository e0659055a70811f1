#include "KvAlarmLogTable.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvDate.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char kConnection[] = "Alarm";
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

DataBaseWrap *alarmDb()
{
    return DataBaseWrap::getSqlDB(QLatin1String(kConnection));
}

// Text ids of one sub type: type column, content column, whether the
// language suffix (text 1) follows.
struct TextIds {
    int type;
    int content;
    bool suffix;
};

const int kNone = -1;
const int kOffline = 1720;
// A noun that takes the " Alarm" suffix: the plate pages' "... alarm" would
// read twice with it.
const int kPlate = 3862;

TextIds textIds(int value)
{
    static const TextIds kPlain[] = {
        {kNone, kNone, false}, {kNone, kNone, false}, {kNone, 305, false}, {660, 660, false}, // 0..3
        {661, 306, false},     {662, 662, false},     {254, 254, false},   {kNone, kNone, false}, // 4..7
        {183, 183, false},     {119, 119, false},     {247, 247, false},   {698, 698, false}, // 8..11
        {176, 176, false},     {83, 83, false},       {33, 33, false},     {1808, 1808, false}, // 12..15
        {1804, 1804, false},   {1805, 1805, false},   {1806, 1806, false}, {1807, 1807, false}, // 16..19
        {1809, 1809, false},   {kNone, kNone, false}, {kNone, kNone, false}, // 20..22
        {1133, 407, false},    {1133, 103, false},    {1133, 407, false},  {1133, 98, false}, // 23..26
        {1133, 26, false},     {1133, 2197, false},   {1133, 309, false},  {1133, 3118, false}, // 27..30
        {1133, 3119, false},   {1133, 3124, false},   {1133, 3120, false}, {1133, 3121, false}, // 31..34
        {1133, 3122, false},   {1133, 3123, false},   {1141, 1141, false}, {1142, 1142, false}, // 35..38
        {1144, 1144, false},   {1143, 371, false},    {1143, 372, false},  {1143, 373, false}, // 39..42
        {1143, 374, false},    {kOffline, kOffline, true}, {2481, 2481, true}, {2482, 2482, true}, // 43..46
        {2483, 2483, true},    {2484, 2484, true},    {1295, 1295, true},  {1294, 1294, true}, // 47..50
        {2196, 2196, true},    {1296, 1296, true},    {1297, 1297, true},  {2195, 2195, true}, // 51..54
        {2643, 916, true},     {2643, 2199, true},    {2643, 2190, true},  {kPlate, kPlate, true}, // 55..58
        {2445, 2445, true},    {2630, 2633, true},    {2630, 2634, true},  {2630, 2635, true}, // 59..62
        {2631, 2636, true},    {2631, 2637, true},    {2631, 2638, true},  {2632, 2639, true}, // 63..66
        {2632, 2640, true},    {2632, 2641, true},    {2630, 2630, false}, {2631, 2631, false}, // 67..70
        {2632, 2632, false},   {2675, 2675, false},   {2678, 2678, false}, // 71..73
    };
    const int count = int(sizeof(kPlain) / sizeof(kPlain[0]));
    if (value < 0 || value >= count)
        return {kNone, kNone, false};
    return kPlain[value];
}

QString withSuffix(int id, bool suffix, uint language, bool lowerSuffix)
{
    if (id == kNone)
        return QString();
    QString text = LoadStringFromID(id);
    if (!suffix)
        return text;
    if (language == 2 || language == 65536)
        return text + LoadStringFromID(1);
    const QString tail = QLatin1Char(' ') + LoadStringFromID(1);
    return text + (lowerSuffix ? tail.toLower() : tail);
}

// One deletion with one bound value; a failure is only reported.
void runDelete(kvDataBase *db, const QString &sql, const QVariant &value)
{
    if (!db)
        return;
    QSqlQuery q(*db->getDB());
    q.prepare(sql);
    q.addBindValue(value);
    if (!q.exec())
        qDebug() << "sql errno:" << q.lastError().text();
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

KvAlarmLogTable::KvAlarmLogTable(QObject *parent)
    : QObject(parent)
{
}

KvAlarmLogQuery KvAlarmLogTable::getAddQuery(const KvAlarmLogEntry &e)
{
    KvAlarmLogQuery q;
    QStringList columns{QStringLiteral("UserID")};
    q.values << e.userId;
    if (e.level == 2 || e.level == 4 || e.level == 5) {
        columns << QStringLiteral("GroupID");
        q.values << QVariant::fromValue<qulonglong>(e.groupId);
    }
    if (e.level == 4 || e.level == 5) {
        columns << QStringLiteral("GroupDeviceID");
        q.values << QVariant::fromValue<qulonglong>(e.deviceId);
    }
    if (e.level == 5) {
        columns << QStringLiteral("GroupChannelID");
        q.values << QVariant::fromValue<qulonglong>(e.channelId);
    }
    if (e.level != 1 && e.level != 2 && e.level != 4 && e.level != 5)
        return KvAlarmLogQuery();
    columns << QStringLiteral("HappenTime") << QStringLiteral("LogType") << QStringLiteral("Content")
            << QStringLiteral("Comment");
    q.values << e.time << int(e.subType) << QVariant::fromValue<qulonglong>(e.content)
             << (e.comment.isNull() ? QStringLiteral("") : e.comment);
    q.sql = QStringLiteral("INSERT INTO TAlarmLog(%1) VALUES(%2)")
                .arg(columns.join(QStringLiteral(", ")), placeholders(columns.size()));
    return q;
}

void KvAlarmLogTable::addAlarmLog(const QVector<KvAlarmLogEntry> &entries)
{
    QVector<KvAlarmLogQuery> queries;
    queries.reserve(entries.size());
    for (const KvAlarmLogEntry &e : entries) {
        KvAlarmLogQuery q = getAddQuery(e);
        if (!q.sql.isEmpty())
            queries << q;
    }
    if (queries.isEmpty())
        return;
    alarmDb()->postSqlexec([queries](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        QSqlQuery query(*db->getDB());
        for (const KvAlarmLogQuery &q : queries) {
            query.prepare(q.sql);
            for (int i = 0; i < q.values.size(); ++i)
                query.bindValue(i, q.values.at(i));
            if (!query.exec())
                qDebug() << "sql errno:" << query.lastError().text() << "sql :" << q.sql;
        }
        if (begun)
            db->commitTransaction();
    });
}

void KvAlarmLogTable::addAlarmLog(const KvAlarmLogEntry &entry)
{
    addAlarmLog(QVector<KvAlarmLogEntry>{entry});
}

QString KvAlarmLogTable::getAlarmType(int subType, uint language)
{
    const TextIds ids = textIds(subType);
    return withSuffix(ids.type, ids.suffix, language, false);
}

QString KvAlarmLogTable::getAlarmString(int content, uint language)
{
    const TextIds ids = textIds(content);
    return withSuffix(ids.content, ids.suffix, language, true);
}

uint KvAlarmLogTable::currentLanguage()
{
    KvAppSettings *settings = KvAppSettings::instance();
    return settings ? settings->function_customize_LanguageCurrent.value() : 1u;
}

QString KvAlarmLogTable::getAlarmType(int subType) { return getAlarmType(subType, currentLanguage()); }

QString KvAlarmLogTable::getAlarmString(int content) { return getAlarmString(content, currentLanguage()); }

bool KvAlarmLogTable::NotHddNet(int subType)
{
    return !inRange(subType, kSubTypeDisk, kSubTypeDiskLast) && !inRange(subType, kSubTypeNetwork, kSubTypeNetworkLast);
}

void KvAlarmLogTable::deleteAlarmLogsByTime(const QDateTime &time)
{
    const QString cut = KvDateTime::toString(time, QLatin1String(kTimeFormat));
    alarmDb()->postSqlexec([cut](kvDataBase *db) {
        runDelete(db, QStringLiteral("DELETE FROM TAlarmLog WHERE HappenTime <= ?"), cut);
    });
}

void KvAlarmLogTable::deleteAlarmLogsByUserID(qint64 userId)
{
    alarmDb()->sendSqlexec([userId](kvDataBase *db) {
        runDelete(db, QStringLiteral("DELETE FROM TAlarmLog WHERE UserID == ?"), userId);
    });
}

QString KvAlarmLogTable::getNameByID(kvDataBase *db, const QString &table, qint64 id)
{
    static const QStringList kTables{QStringLiteral("TGroup"), QStringLiteral("TDevice"),
                                     QStringLiteral("TGroupChannel"), QStringLiteral("TUser")};
    if (!db || !kTables.contains(table))
        return QString();
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("SELECT Name FROM \"%1\" WHERE ID = ?").arg(table));
    q.addBindValue(id);
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text();
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}
