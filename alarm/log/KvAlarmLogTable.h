#pragma once
// The alarm log: rows of TAlarmLog in Alarm.db (connection "Alarm").
//
// Rows travel as values and are written with bound parameters, never as
// statement texts, so no comment (quotes, U+0000, ...) can change or lose a
// row. The search takes its channels, names and user filter as values copied
// on the GUI thread; the worker reads no GUI-owned node, group or account.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

class kvDataBase;

// One alarm-log row.
struct KvAlarmLogEntry {
    // Which ID columns a row names: 1 user only, 2 with group, 4 with group
    // and device, 5 with group, device and channel. Any other level is not
    // written.
    int level = 0;
    qint64 userId = 0;
    quint64 groupId = 0;
    quint64 deviceId = 0;
    quint64 channelId = 0;
    QString time; // "yyyy-MM-dd hh:mm:ss"
    quint8 subType = 0;
    quint32 content = 0;
    QString comment;
    // Filled by the search.
    QString typeText;
    QString contentText;
    QString userName;
    QString groupName;
    QString channelName;
};

// One ticked channel of a search, with the names shown for its rows.
struct KvAlarmLogChannel {
    quint64 id = 0;
    quint64 groupId = 0;
    QString name;      // the channel's name (name matching off)
    QString groupName; // its group node's display name (name matching off)
    quint64 matchGroupId = 0; // the node's second group reference (name matching on)
    QString matchGroupText;   // the group text kept in the node (name matching on)
    QString displayName;      // the node's display name (name matching on)
};

struct KvAlarmLogSearch {
    static constexpr int kAllTypes = 74;
    static constexpr int kMaxRows = 4000;

    bool filterByUser = false; // see userFilter()
    qint64 userId = 0;
    QVector<KvAlarmLogChannel> channels;
    bool nameMatching = false;
    int subType = kAllTypes;
    QDateTime begin;
    QDateTime end;
    uint language = 1;              // "function-customize/LanguageCurrent"
    QHash<qint64, QString> userNames; // account names by user ID
};

// A statement with its values, bound in order.
struct KvAlarmLogQuery {
    QString sql;
    QVariantList values;
};

class KvAlarmLogTable : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSubTypeDisk = 23;
    static constexpr int kSubTypeDiskLast = 36;
    static constexpr int kSubTypeNetwork = 40;
    static constexpr int kSubTypeNetworkLast = 43;
    static constexpr int kSubTypeDeviceLast = 44;

    explicit KvAlarmLogTable(QObject *parent = nullptr);

    // The INSERT of a row with its values; an empty statement for a level
    // that writes nothing.
    static KvAlarmLogQuery getAddQuery(const KvAlarmLogEntry &entry);
    // Queues the rows, in order, as one transaction on the worker; rows of a
    // level that writes nothing are left out. Returns at once.
    void addAlarmLog(const QVector<KvAlarmLogEntry> &entries);
    void addAlarmLog(const KvAlarmLogEntry &entry);

    // UI texts of a sub type (type column) and a content code (content
    // column); null for values without a text. The language is the setting
    // "function-customize/LanguageCurrent"; the overloads without it read the
    // setting and belong on the GUI thread.
    static QString getAlarmType(int subType, uint language);
    static QString getAlarmString(int content, uint language);
    static QString getAlarmType(int subType);
    static QString getAlarmString(int content);
    static uint currentLanguage();
    // False for disk (23..36) and network (40..43) sub types.
    static bool NotHddNet(int subType);

    // Queues the deletion of every row at or before the time.
    void deleteAlarmLogsByTime(const QDateTime &time);
    // Deletes every row of the user; returns when done.
    void deleteAlarmLogsByUserID(qint64 userId);
    // Name of the row with the ID in one of the client's own tables; empty
    // for an unknown table, no connection, a failure or no such row.
    static QString getNameByID(kvDataBase *db, const QString &table, qint64 id);

    // Search. Whether to filter by user: the given user, else the current
    // user when that is an ordinary account (type not 0), else none.
    static bool userFilter(bool userGiven, qint64 givenId, qint64 currentId, int currentType, qint64 *filterId);
    // The channel or group condition with its values appended to `values`.
    static QString getGrpChStr(const QVector<KvAlarmLogChannel> &channels, int subType, QVariantList *values);
    // The SELECT of a search: oldest first, at most kMaxRows rows.
    static KvAlarmLogQuery constructQuery(const KvAlarmLogSearch &search);
    // Runs the search on the worker; `done` gets the rows on the GUI thread
    // while the receiver (a GUI-thread object) lives (an empty list when the
    // statement fails). With no receiver the search runs and nothing is
    // delivered.
    void getAlarmLogs(const KvAlarmLogSearch &search, QObject *receiver,
                      std::function<void(const QVector<KvAlarmLogEntry> &)> done);
    // The search's work on an open connection (worker thread).
    static bool runSearch(kvDataBase *db, const KvAlarmLogSearch &search, QVector<KvAlarmLogEntry> *rows);
};
