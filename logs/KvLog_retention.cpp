// Retention: the purge of rows past the kept days and the midnight timer.
#include "KvLog.h"
#include "KvLogTables.h"
#include "KvLogTimer.h"

#include "KvAppSettings.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
constexpr int kDays30 = 2;
constexpr int kDays15 = 1;
constexpr qint64 kSecondMs = 1000;
} // namespace

KvLogTimer::KvLogTimer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &KvLogTimer::autoDelLogs);
}

KvLogTimer *KvLogTimer::instance()
{
    static QPointer<KvLogTimer> timer;
    if (!timer)
        timer = new KvLogTimer(QCoreApplication::instance());
    return timer;
}

void KvLogTimer::start(qint64 intervalMs)
{
    m_timer.start(int(qMin<qint64>(intervalMs, std::numeric_limits<int>::max())));
}

void KvLogTimer::autoDelLogs()
{
    KvLog::delLogsAndSetLogTimer();
}

int KvLog::getDaysFromIndex(int index)
{
    switch (index) {
    case kDays30:
        return 30;
    case kDays15:
        return 15;
    default:
        return 7;
    }
}

QDateTime KvLog::cutOff(const QDateTime &now, int index)
{
    const QDate first = now.date().addDays(1 - getDaysFromIndex(index));
    return QDateTime(first, QTime(0, 0), now.timeSpec());
}

qint64 KvLog::msToNextMidnight(const QDateTime &now)
{
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeSpec());
    // Whole seconds, rounded up: a timer that fires a little early still
    // lands after midnight and never re-arms with 0 (a purge loop).
    const qint64 ms = now.msecsTo(midnight);
    const qint64 seconds = (ms + kSecondMs - 1) / kSecondMs;
    return qMax<qint64>(seconds, 1) * kSecondMs;
}

void KvLog::deleteLogsByTime(const QDateTime &time)
{
    KvAlarmLogTable().deleteAlarmLogsByTime(time);
    KvOperationLogTable().deleteOperationLogsByTime(time);
    KvSystemLogTable().deleteSystemLogsByTime(time);
}

void KvLog::delLogsAndSetLogTimer()
{
    int index = 0;
    if (KvAppSettings *settings = KvAppSettings::instance())
        index = settings->gen_logkeepingtime.value();
    const QDateTime current = now();
    deleteLogsByTime(cutOff(current, index));
    KvLogTimer::instance()->start(msToNextMidnight(current));
}
