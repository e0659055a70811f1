#include "KvLogTables.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvLogTableSupport.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

const QString kOperationSelect = QStringLiteral("SELECT ID, UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, "
                                       "Comment, UserName, GroupName, ChannelName, DeviceName FROM TOperationLog");
const QString kOperationOrder = QStringLiteral(" ORDER BY HappenTime DESC");

// Operation texts by manner (0 add .. 5 set); -1 for none.
struct MannerTexts {
    int ids[6];
    bool withName;
};

QString joined(QList<quint64> ids)
{
    QStringList parts;
    for (quint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace

KvOperationLogTable::KvOperationLogTable(QObject *parent)
    : QObject(parent)
{
}

bool KvOperationLogTable::addOperationLog(const KvOperationLog &log, KvLogBaseClass::LogLevel)
{
    if (Model_ServiceLocator::kv_nLoginType != 0)
        return false;
    const QVariantList values{log.m_userId,
                              log.m_groupId,
                              log.m_channelId,
                              log.m_time,
                              int(log.m_subType),
                              QString::number(int(log.m_manner)),
                              log.m_comment.isNull() ? QStringLiteral("") : log.m_comment,
                              log.m_userName.isNull() ? QStringLiteral("") : log.m_userName,
                              log.m_groupName.isNull() ? QStringLiteral("") : log.m_groupName,
                              log.m_channelName.isNull() ? QStringLiteral("") : log.m_channelName,
                              log.m_deviceName.isNull() ? QStringLiteral("") : log.m_deviceName};
    auto insert = [values](kvDataBase *db) {
        if (!db)
            return false;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO TOperationLog(UserID, GroupID, GroupChannelID, HappenTime, LogType, "
                                 "Content, Comment, UserName, GroupName, ChannelName, DeviceName) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
        qDebug() << "sql errno:" << q.lastError().text();
        return false;
    };
    if (log.m_subType == KvOperationLog::OpLogSearch) {
        bool stored = false;
        kvlogdb::alarmDb()->sendSqlexec([&](kvDataBase *db) { stored = insert(db); });
        return stored;
    }
    kvlogdb::alarmDb()->postSqlexec([insert](kvDataBase *db) { insert(db); });
    return true;
}

QString KvOperationLogTable::getOperationType(int subType)
{
    static const int ids[] = {-1, 843, 702, 703, 704, 705, 663, 706, 213, 626, 369, 707, 631};
    if (subType < 1 || subType > 12)
        return QString();
    return LoadStringFromID(ids[subType]);
}

QString KvOperationLogTable::getOperationString(int type, int manner, const QString &name)
{
    constexpr int n = -1;
    if (manner < 0 || manner > 5)
        return QString();
    if (type == KvOperationLog::OpGroup) {
        // Literal English, as stored rows have always shown them.
        static const char *const kGroup[] = {"Add group", "Delete group", "Modify group"};
        return manner <= 2 ? QString::fromLatin1(kGroup[manner]) : QString();
    }
    static const QHash<int, MannerTexts> texts{
        {1, {{664, 665, 666, n, n, n}, true}},       {3, {{670, 671, 672, n, n, n}, false}},
        {4, {{678, 678, 678, 678, 678, 678}, true}}, {5, {{n, n, n, 667, 668, n}, false}},
        {6, {{n, n, n, n, n, 669}, false}},          {7, {{673, 673, 673, 673, 673, 673}, false}},
        {8, {{n, n, n, 674, 675, n}, false}},        {9, {{n, n, n, 676, 677, n}, false}},
        {10, {{679, 679, 679, 679, 679, 679}, false}}, {11, {{476, 476, 476, 476, 476, 476}, false}},
        {12, {{680, 681, 682, n, n, n}, false}},
    };
    const auto it = texts.constFind(type);
    if (it == texts.constEnd() || it->ids[manner] == n)
        return QString();
    const QString text = LoadStringFromID(it->ids[manner]);
    return it->withName ? text + name : text;
}

KvLogBaseClass::LogLevel KvOperationLogTable::judgeLogLevelFromParams(const QList<kvChannelData *> &channels, int type)
{
    if (type == KvOperationLog::OpDevice || type == KvOperationLog::OpGroup || channels.isEmpty())
        return KvLogBaseClass::LevelClient;
    return KvLogBaseClass::LevelChannel;
}

int KvOperationLogTable::judgeQueryTypeFromParams(const KvUser *user)
{
    return user ? 2 : 1;
}

QString KvOperationLogTable::getGrpChStr(const QList<kvChannelData *> &channels, int type)
{
    QList<quint64> channelIds;
    QList<quint64> groupIds;
    for (const kvChannelData *ch : channels) {
        if (!ch)
            continue;
        channelIds << ch->getID();
        if (!groupIds.contains(ch->getGroupID()))
            groupIds << ch->getGroupID();
    }
    std::sort(groupIds.begin(), groupIds.end());
    const QString c = QStringLiteral("GroupChannelID IN(%1)").arg(joined(channelIds));
    const QString g = QStringLiteral("GroupID IN(%1)").arg(joined(groupIds));
    if (type == KvOperationLog::OpDevice || type == KvOperationLog::OpGroup || type == KvOperationLog::OpDeviceParameter)
        return g;
    if (type == KvOperationLog::OpAll)
        return QStringLiteral("(%1 OR %2)")
            .arg(QStringLiteral("(%1 AND %2)").arg(c, g),
                 QStringLiteral("(%1 AND (LogType = %2 OR LogType = %3 OR LogType = %4))")
                     .arg(g)
                     .arg(int(KvOperationLog::OpDevice))
                     .arg(int(KvOperationLog::OpGroup))
                     .arg(int(KvOperationLog::OpDeviceParameter)));
    return c;
}

QString KvOperationLogTable::constructQueryString(const KvUser *user, const QList<kvChannelData *> &channels,
                                                  KvOperationLog::OperationSubType type, const QDateTime &from,
                                                  const QDateTime &to)
{
    QStringList conditions;
    qint64 id = 0;
    if (kvlogdb::userCondition(user, &id))
        conditions << QStringLiteral("UserID = %1").arg(id);
    if (judgeLogLevelFromParams(channels, type) == KvLogBaseClass::LevelChannel)
        conditions << getGrpChStr(channels, type);
    conditions << QStringLiteral("LogType = %1").arg(int(type));
    conditions << QStringLiteral("HappenTime >= '%1'").arg(kvlogdb::timeText(from))
               << QStringLiteral("HappenTime <= '%1'").arg(kvlogdb::timeText(to));
    return kOperationSelect + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) + kOperationOrder;
}

QString KvOperationLogTable::constructQueryString(const KvUser *user, const QList<kvChannelData *> &channels,
                                                  const QDateTime &from, const QDateTime &to)
{
    QStringList conditions;
    qint64 id = 0;
    if (kvlogdb::userCondition(user, &id))
        conditions << QStringLiteral("UserID = %1").arg(id);
    if (!channels.isEmpty())
        conditions << getGrpChStr(channels, KvOperationLog::OpAll);
    conditions << QStringLiteral("HappenTime >= '%1'").arg(kvlogdb::timeText(from))
               << QStringLiteral("HappenTime <= '%1'").arg(kvlogdb::timeText(to));
    return kOperationSelect + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) + kOperationOrder;
}

void KvOperationLogTable::getOperationLogs(const KvUser *user, const QList<kvChannelData *> &channels,
                                           KvOperationLog::OperationSubType type, const QDateTime &from,
                                           const QDateTime &to, QObject *receiver)
{
    const QString sql = type == KvOperationLog::OpAll ? constructQueryString(user, channels, from, to)
                                                      : constructQueryString(user, channels, type, from, to);
    kvlogdb::postSearch([sql](kvDataBase *db, QList<KvLogBaseClass *> *rows) { runSearch(db, sql, rows); },
                        receiver);
}

bool KvOperationLogTable::runSearch(kvDataBase *db, const QString &sql, QList<KvLogBaseClass *> *rows)
{
    kvlogdb::RowReader q(db, sql);
    if (!q.ok())
        return false;
    // Rows in a run mostly share their user, kind and device: the texts made
    // from them are made once for a run and shared.
    QString typeName;
    int typeOf = -1;
    QString content;
    QString contentUser;
    QString contentDevice;
    int contentType = -1;
    int contentManner = -1;
    while (q.next()) {
        auto *log = new KvOperationLog;
        log->m_userId = q.integer(1);
        log->m_groupId = q.integer(2);
        log->m_channelId = q.integer(3);
        log->m_time = q.text(4);
        log->m_subType = KvOperationLog::OperationSubType(quint8(q.integer(5)));
        log->m_manner = KvOperationLog::OperationManner(int(q.integer(6)));
        log->m_comment = q.sharedText(7);
        if (typeOf != log->m_subType) {
            typeOf = log->m_subType;
            typeName = getOperationType(log->m_subType);
        }
        log->m_typeName = typeName;
        log->m_userName = q.sharedText(8);
        log->m_groupName = q.sharedText(9);
        log->m_channelName = q.sharedText(10);
        log->m_deviceName = q.sharedText(11);
        if (contentType != log->m_subType || contentManner != log->m_manner || contentUser != log->m_userName
            || contentDevice != log->m_deviceName) {
            contentType = log->m_subType;
            contentManner = log->m_manner;
            contentUser = log->m_userName;
            contentDevice = log->m_deviceName;
            content = log->m_userName + QStringLiteral(": ")
                      + getOperationString(log->m_subType, log->m_manner, log->m_deviceName);
        }
        log->m_content = content;
        rows->append(log);
    }
    return true;
}

void KvOperationLogTable::deleteOperationLogsByTime(const QDateTime &time)
{
    const QString cut = kvlogdb::timeText(time);
    kvlogdb::alarmDb()->postSqlexec([cut](kvDataBase *db) {
        kvlogdb::runBound(db, QStringLiteral("DELETE FROM TOperationLog WHERE HappenTime <= ?"), cut);
    });
}

void KvOperationLogTable::deleteOperationLogsByUserID(qint64 userId)
{
    kvlogdb::alarmDb()->sendSqlexec([userId](kvDataBase *db) {
        kvlogdb::runBound(db, QStringLiteral("DELETE FROM TOperationLog WHERE UserID == ?"), userId);
    });
}
