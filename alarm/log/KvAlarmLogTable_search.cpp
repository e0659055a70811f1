// The alarm log search: the query with bound values and its run on the worker.
#include "KvAlarmLogTable.h"

#include "DataBaseWrap.h"
#include "KvDate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <set>

namespace {

// Year-first, zero-padded text sorts in the same order as time, so the two bounds built here can
// be compared as text with >= and <= against values stored in the same form. Fractions of a second
// are dropped.
QString timeText(const QDateTime &t)
{
    return KvDateTime::toString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Writes one mark per value: GroupID with a count of 3 gives "GroupID IN (?, ?, ?)". Exactly that
// many values must be bound at this place. The count is at least 1 here, because getGrpChStr
// returns early without channels.
QString inList(const QString &column, int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
}

// For these types getGrpChStr matches by group alone and leaves the channel ids out.
bool perDeviceSubType(int subType)
{
    return subType == 23 || subType == 37 || subType == 38 || subType == 39 || subType == 40 || subType == 44;
}

} // namespace

// A given user wins over the current one. Otherwise a current type other than 0 limits the search
// to the current user, and type 0 returns false with *filterId untouched, so it must not be read
// then.
bool KvAlarmLogTable::userFilter(bool userGiven, qint64 givenId, qint64 currentId, int currentType, qint64 *filterId)
{
    if (userGiven) {
        *filterId = givenId;
        return true;
    }
    if (currentType != 0) {
        *filterId = currentId;
        return true;
    }
    return false;
}

// Appends values in the order of the marks it writes, since binding is by position. For channels 5
// and 6 of group 2, type 23 gives "GroupID IN (?)" with 2, while the search over all types appends
// 5, 6, 2, 2 and the two type bounds.
QString KvAlarmLogTable::getGrpChStr(const QVector<KvAlarmLogChannel> &channels, int subType, QVariantList *values)
{
    if (channels.isEmpty())
        return QString();
    QVariantList channelIds;
    // The set drops repeats, so channels that share a group add its id once.
    std::set<quint64> groups;
    for (const KvAlarmLogChannel &c : channels) {
        channelIds << QVariant::fromValue<qulonglong>(c.id);
        groups.insert(c.groupId);
    }
    QVariantList groupIds;
    for (quint64 g : groups)
        groupIds << QVariant::fromValue<qulonglong>(g);
    const QString c = inList(QStringLiteral("GroupChannelID"), channelIds.size());
    const QString g = inList(QStringLiteral("GroupID"), groupIds.size());
    if (perDeviceSubType(subType)) {
        *values << groupIds;
        return g;
    }
    // The text uses %2 twice, so the group ids are bound twice. The second half admits rows of
    // these groups within the type range whatever their channel.
    if (subType == KvAlarmLogSearch::kAllTypes) {
        *values << channelIds << groupIds << groupIds << kSubTypeDisk << kSubTypeDeviceLast;
        return QStringLiteral("((%1 AND %2) OR (%2 AND LogType >= ? AND LogType <= ?))").arg(c, g);
    }
    *values << channelIds;
    return c;
}

KvAlarmLogQuery KvAlarmLogTable::constructQuery(const KvAlarmLogSearch &s)
{
    KvAlarmLogQuery q;
    QStringList where;
    if (s.filterByUser) {
        where << QStringLiteral("UserID = ?");
        q.values << s.userId;
    }
    // The user id is already in q.values and the type and time bounds follow, so this step has to
    // keep its place between them.
    if (!s.channels.isEmpty())
        where << getGrpChStr(s.channels, s.subType, &q.values);
    if (s.subType != KvAlarmLogSearch::kAllTypes) {
        // The super user's disk and network searches cover their whole ranges.
        if (!s.filterByUser && !s.channels.isEmpty() && s.subType == kSubTypeDisk) {
            where << QStringLiteral("(LogType >= ? AND LogType <= ?)");
            q.values << kSubTypeDisk << kSubTypeDiskLast;
        } else if (!s.filterByUser && !s.channels.isEmpty() && s.subType == kSubTypeNetwork) {
            where << QStringLiteral("(LogType >= ? AND LogType <= ?)");
            q.values << kSubTypeNetwork << kSubTypeNetworkLast;
        } else {
            where << QStringLiteral("LogType = ?");
            q.values << s.subType;
        }
    }
    where << QStringLiteral("HappenTime >= ? AND HappenTime <= ?");
    q.values << timeText(s.begin) << timeText(s.end);
    // ID settles the order of rows with the same time. Sorting upwards before LIMIT means that the
    // earliest kMaxRows matches are kept when there are more.
    q.sql = QStringLiteral("SELECT ID, UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, Comment "
                           "FROM TAlarmLog WHERE %1 ORDER BY HappenTime ASC, ID ASC LIMIT %2")
                .arg(where.join(QStringLiteral(" AND ")))
                .arg(KvAlarmLogSearch::kMaxRows);
    return q;
}

bool KvAlarmLogTable::runSearch(kvDataBase *db, const KvAlarmLogSearch &s, QVector<KvAlarmLogEntry> *rows)
{
    // Cleared first, so a false return leaves no rows of an earlier search behind.
    rows->clear();
    if (!db)
        return false;
    const KvAlarmLogQuery query = constructQuery(s);
    QSqlQuery q(*db->getDB());
    q.prepare(query.sql);
    for (int i = 0; i < query.values.size(); ++i)
        q.bindValue(i, query.values.at(i));
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text() << "sql :" << query.sql;
        return false;
    }
    while (q.next()) {
        KvAlarmLogEntry e;
        // The indexes follow the SELECT list; index 0 is ID, which is not read.
        e.userId = q.value(1).toLongLong();
        e.groupId = q.value(2).toULongLong();
        e.channelId = q.value(3).toULongLong();
        e.time = q.value(4).toString();
        e.subType = quint8(q.value(5).toUInt());
        e.content = q.value(6).toUInt();
        e.comment = q.value(7).toString();
        e.typeText = getAlarmType(e.subType, s.language);
        e.contentText = !e.comment.isEmpty() && NotHddNet(e.subType) ? e.comment
                                                                     : getAlarmString(int(e.content), s.language);
        // There is no break, so the last matching channel sets the names. With nameMatching one
        // channel must fit both ids; without it group and channel names are found independently.
        // Names without a match stay empty.
        for (const KvAlarmLogChannel &c : s.channels) {
            if (s.nameMatching) {
                if (c.id == e.channelId && c.matchGroupId == e.groupId) {
                    e.groupName = c.matchGroupText;
                    e.channelName = c.displayName;
                }
                continue;
            }
            if (c.groupId == e.groupId)
                e.groupName = c.groupName;
            if (c.id == e.channelId)
                e.channelName = c.name;
        }
        e.userName = s.userNames.value(e.userId);
        rows->append(e);
    }
    return true;
}

void KvAlarmLogTable::getAlarmLogs(const KvAlarmLogSearch &search, QObject *receiver,
                                   std::function<void(const QVector<KvAlarmLogEntry> &)> done)
{
    if (!receiver)
        done = nullptr; // the search still runs; nothing is delivered
    // Becomes null when the receiver is destroyed, which a plain pointer copied into the lambdas
    // would not.
    QPointer<QObject> target(receiver);
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->postSqlexec([search, target, done](kvDataBase *db) {
        QVector<KvAlarmLogEntry> rows;
        runSearch(db, search, &rows);
        // The receiver belongs to the GUI thread: it is checked there, never here.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || !done)
            return;
        // The application object is the context because the receiver may already be gone. A failed
        // search delivers an empty list, just as one without hits does.
        QMetaObject::invokeMethod(
            app,
            [target, done, rows]() {
                if (target)
                    done(rows);
            },
            Qt::QueuedConnection);
    });
}
