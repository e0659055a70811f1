#pragma once
// The weekly alarm schedules of table TAlarmSchedule (Alarm.db) and the
// conversions between a schedule's 336-byte week bitmap and its stored form,
// one 64-bit integer per weekday (bit i = half hour i).
#include "ScheduleInfo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <array>

class kvDataBase;

class KvAlarmScheduleTable : public QObject {
    Q_OBJECT
public:
    using Plan = std::array<quint8, ScheduleInfo::kPlanBytes>;
    static constexpr quint64 kScheduleOff = 1;
    static constexpr quint64 kScheduleOn = 2;

    explicit KvAlarmScheduleTable(QObject *parent = nullptr);

    // Reads every schedule in row order, creating the table with its built-in
    // rows on first use. Blocks until the database worker has run the load, so
    // that whatever is built from the list sees the user's schedules.
    QList<ScheduleInfo *> getAllSchedule();
    bool addAlarmSchedule(ScheduleInfo *info);
    bool delAlarmSchedule(ScheduleInfo *info);
    bool modifyAlarmSchedule(ScheduleInfo *info);

    // On the database worker.
    static QList<ScheduleInfo *> loadAll(kvDataBase *db);
    static void CreateTable(kvDataBase *db);
    static void SetupModelData(kvDataBase *db);
    static bool InitAlarmSchedule(kvDataBase *db, ScheduleInfo *info);

    static quint64 quin8ToInt64(const quint8 *plan, int day);
    static Plan int64Toquin8(const QList<qulonglong> &days);
    static QString quin8ToQString(const quint8 *plan, int day);
    static Plan QStringToquint8(const QList<QString> &days);

    // The bitmap position of a local time: day (Sunday 0) * 48 + half hour.
    static int armedIndex(const QDateTime &time);
    // Whether schedule id arms time: 2 always, 1 never, else the bit of the
    // schedule with that id in the list (false when none has it).
    static bool isArmed(const QList<ScheduleInfo *> &schedules, quint64 id, const QDateTime &time);
};
