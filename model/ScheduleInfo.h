#pragma once
// One weekly alarm schedule: 7 days of 48 half-hour slots, Sunday first; a
// slot is active when its byte's lowest bit is 1. The alarm schedule table
// keeps each day as one 64-bit integer whose bit i is slot i.
#include <QString>
#include <QtGlobal>

#include <array>

struct ScheduleInfo {
    static constexpr int kDays = 7;
    static constexpr int kSlotsPerDay = 48;
    static constexpr int kPlanBytes = kDays * kSlotsPerDay; // 336

    quint64 id = 0; // "ID" of its row, set when stored
    QString name;
    std::array<quint8, kPlanBytes> plan{};
    bool ticked = false;
    int editState = 0;   // 0 normal, 1 mouse over, 2 pressed
    int deleteState = 0;

    // The slot of a moment: day (Sunday 0) * 48 + hour * 2, plus 1 from minute 30.
    static int slotOf(int dayOfWeek, int hour, int minute)
    {
        return dayOfWeek * kSlotsPerDay + hour * 2 + (minute >= 30 ? 1 : 0);
    }
    qint64 dayBits(int day) const
    {
        quint64 bits = 0;
        for (int i = 0; i < kSlotsPerDay; ++i) {
            if (plan[day * kSlotsPerDay + i] & 1u)
                bits |= quint64(1) << i;
        }
        return qint64(bits);
    }
    void setDayBits(int day, qint64 value)
    {
        const quint64 bits = quint64(value);
        for (int i = 0; i < kSlotsPerDay; ++i)
            plan[day * kSlotsPerDay + i] = (bits >> i) & 1u;
    }
};

// Where the schedule list is kept: the client's channel alarm settings store
// each change in the alarm schedule table and repoint channels away from
// deleted schedules. Installed by the alarm area.
class KvScheduleStore {
public:
    virtual ~KvScheduleStore() = default;
    // The schedules read from the table at start, in the table's row order.
    virtual QList<const ScheduleInfo *> loadedSchedules() const = 0;
    // Blocking; false when the table refused. add gives the record its new id.
    virtual bool addAlarmSchedule(ScheduleInfo *info) = 0;
    virtual bool modifyAlarmSchedule(ScheduleInfo *info) = 0;
    virtual bool delAlarmSchedule(ScheduleInfo *info) = 0;
    // Channels that used one of these schedules use schedule 1 ("OFF") instead.
    virtual void resetDelSchedule(const QList<quint64> &ids) = 0;
};
