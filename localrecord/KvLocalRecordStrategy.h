#pragma once
// One record strategy of scheduled local recording: a named weekly schedule
// with its stream, record type and file length. The week is kept twice: as
// the week plan (7 x 48 half-hour cells, one byte of record-type bits each,
// as the schedule frame paints them) and as the week periods (a list of
// periods per day), from which the engine decides. Days count from Sunday 0
// to Saturday 6. The static operations turn both into the texts stored in
// TLocalRecordStrategy and back.
#include "KvPeriodTime.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class KvLocalRecordStrategy : public QObject {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kCellsPerDay = 48;
    static constexpr int kPlanBytes = kDays * kCellsPerDay;
    using WeekPlan = std::array<uchar, kPlanBytes>;
    using WeekPeriods = QMap<int, QList<_KvPERIODTIME>>;

    explicit KvLocalRecordStrategy(QObject *parent = nullptr);

    quint64 id = 0;                // row of TLocalRecordStrategy; 0 while not stored
    QString name;
    int localRecordStreamType = 1; // 0 main stream, otherwise the sub stream
    int recordType = 0;            // 0 normal (records by time), 1 alarm
    int templateType = 0;
    int switchFileTime = 30;       // minutes per record file
    WeekPlan weekPlan{};           // byte day * 48 + cell: bit 0 normal, bit 1 alarm
    WeekPeriods weekPeriods;

    // The day's 48 bytes as decimal numbers, each followed by ",".
    static QString QBitArray2String64(const WeekPlan &plan, int day);
    // The week plan from seven day texts, Sunday first: missing or
    // non-numeric parts give 0, a number keeps its low 8 bits.
    static WeekPlan quint642QbitArray(const QStringList &dayTexts);
    // The day's valid periods as "hh:mm~hh:mm" joined by ",", in list order.
    static QString Time2String(const WeekPeriods &periods, int day);
    // The periods of each day text (every text gives its day's key); parts
    // that are not two valid times with the start first are dropped.
    static WeekPeriods String2Time(const QStringList &dayTexts);
    // Joins a day's overlapping or touching periods (shared with the alarm
    // schedules).
    static QList<_KvPERIODTIME> MergePeriodTime(const QList<_KvPERIODTIME> &periods)
    {
        return kvperiod::MergePeriodTime(periods);
    }
    static bool CompareSchSort(const _KvPERIODTIME &a, const _KvPERIODTIME &b)
    {
        return kvperiod::CompareSchSort(a, b);
    }
};
