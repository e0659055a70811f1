/*
 * Turns the kernel's processor and memory text into figures and percentages. The read functions
 * load a bounded file and pass its bytes to the parsers, and nullopt from either step reaches the
 * caller. Processor ticks are running totals, so a usage needs two samples given to
 * cpuUsagePercent, while one memory sample is enough.
 */
#include "KvSystemFigures.h"

#include <QFile>
#include <QList>

namespace kv {
namespace {

// /proc files are small; anything larger is not what we expect to read.
constexpr qint64 kMaxProcFileBytes = 1 << 20;

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report size 0: read until the end, bounded.
    QByteArray data = f.read(kMaxProcFileBytes);
    return data;
}

} // namespace

std::optional<CpuTimes> parseProcStat(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Exact match: "cpu0" and the other per-core lines are passed over.
        if (fields.isEmpty() || fields.first() != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal [guest guest_nice]
        if (fields.size() < 5)
            return std::nullopt;
        // Columns an older kernel does not print stay 0 and add nothing.
        quint64 values[8] = {};
        // Stops before guest and guest_nice, which the kernel already counts in user and nice.
        const int n = qMin(fields.size() - 1, 8);
        for (int i = 0; i < n; ++i) {
            bool ok = false;
            values[i] = fields.at(i + 1).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        CpuTimes t;
        for (int i = 0; i < n; ++i)
            t.totalTicks += values[i];
        // Waiting for I/O counts as idle. For "cpu 100 20 30 800 50" the total is 1000, idle 850,
        // busy 150 and user 120.
        const quint64 idle = values[3] + values[4];
        t.busyTicks = t.totalTicks >= idle ? t.totalTicks - idle : 0;
        t.userTicks = qMin(values[0] + values[1], t.busyTicks);
        return t;
    }
    return std::nullopt;
}

int cpuUsagePercent(const CpuTimes &earlier, const CpuTimes &later)
{
    // The ticks are unsigned, so a counter that went back would wrap to a huge difference below;
    // this also rules out a division by zero.
    if (later.totalTicks <= earlier.totalTicks || later.busyTicks < earlier.busyTicks)
        return 0;
    const quint64 total = later.totalTicks - earlier.totalTicks;
    const quint64 busy = later.busyTicks - earlier.busyTicks;
    // Half the divisor is added to round to nearest: 25 busy of 200 ticks gives 2600 / 200 = 13.
    const quint64 pct = (busy * 100 + total / 2) / total;
    // Busy can grow by more than the total when the idle sum drops between samples, hence the cap.
    return int(qMin<quint64>(pct, 100));
}

std::optional<MemoryFigures> parseMeminfo(const QByteArray &text)
{
    // Optional, so that a missing line differs from a value of 0; the lines may come in any order.
    std::optional<quint64> total, available, freeKiB, buffers, cached;
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        // Just the first word is the number; a unit such as "kB" after it is ignored.
        const quint64 v = rest.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        if (key == "MemTotal")
            total = v;
        else if (key == "MemAvailable")
            available = v;
        else if (key == "MemFree")
            freeKiB = v;
        else if (key == "Buffers")
            buffers = v;
        else if (key == "Cached")
            cached = v;
    }
    if (!total || *total == 0)
        return std::nullopt;
    MemoryFigures m;
    m.totalKiB = *total;
    if (available)
        m.availableKiB = *available;
    else if (freeKiB)
        m.availableKiB = *freeKiB + buffers.value_or(0) + cached.value_or(0);
    else
        return std::nullopt;
    // Keeps available within the total, so that used memory cannot wrap below zero.
    m.availableKiB = qMin(m.availableKiB, m.totalKiB);
    return m;
}

int memoryUsagePercent(const MemoryFigures &m)
{
    if (m.totalKiB == 0)
        return 0;
    const quint64 used = m.totalKiB - qMin(m.availableKiB, m.totalKiB);
    // Rounds to nearest: 5000 used of 8000 gives 504000 / 8000 = 63.
    return int((used * 100 + m.totalKiB / 2) / m.totalKiB);
}

std::optional<CpuTimes> readCpuTimes(const QString &path)
{
    const auto data = readSmallFile(path);
    return data ? parseProcStat(*data) : std::nullopt;
}

std::optional<MemoryFigures> readMemoryFigures(const QString &path)
{
    const auto data = readSmallFile(path);
    return data ? parseMeminfo(*data) : std::nullopt;
}

} // namespace kv
