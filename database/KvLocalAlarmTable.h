#pragma once
// Day marks of the playback calendars ("Local" database): one table per
// month, "TLocalAlarm<yyyyMM>", one row per channel and one 32-byte cell per
// day: the picture and video kinds of that day as 128-bit type masks.
#include "KvBigUint.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>

class kvDataBase;


struct localflag {
    big_uint pictures;
    big_uint video;
};

Q_DECLARE_METATYPE(localflag)
Q_DECLARE_METATYPE(QList<localflag>)

enum Mon_fileType { MonPicture = 0, MonVideo = 1 };

class KvLocalAlarmTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kMonthFlagsEvent = 1048;
    static constexpr int kCellBytes = 32;
    static constexpr int kManualRecord = 40;
    static constexpr int kScheduleRecord = 41;

    explicit KvLocalAlarmTable(QObject *parent = nullptr);

    static QString tableName(const QDate &day); // "TLocalAlarm<yyyyMM>"; empty for an invalid day
    static QByteArray flagTobyteArray(const localflag &flag);
    static localflag byteArrayToFlag(const QByteArray &cell);

    // Queued: sets the (type, kind) bit of the day's cell of the channel.
    void updateLocalAlarm(const QDate &day, quint64 channelId, int type, int fileType);
    // A recording of the type began on the day; its flag is set when it ends.
    void addRecordToList(const QDate &day, quint64 channelId, int type);
    void addRecordToDB(quint64 channelId, int type);
    // Queued: answers with a QLocalPbDataEvent of type 1048 (first = channel,
    // date = month, payload = QList<localflag>, day 1 first).
    void searchFlagsByMon(const QDate &month, quint64 channelId, QObject *receiver);
    void clearLocalAlarm(const QDate &day, const QList<quint64> &channels, big_uint types, int fileType);
    // Clears the day's video marks of every channel: of type 40 or 41 only
    // that bit, else every alarm bit below 64 (40 and 41 stay).
    void deleteLocalAlarm(const QDate &day, int type);

private:
    QMap<quint64, QPair<QDate, int>> &pendingOf(int type);
    QMap<quint64, QPair<QDate, int>> m_manual;
    QMap<quint64, QPair<QDate, int>> m_schedule;
    QMap<quint64, QPair<QDate, int>> m_alarm;
};
