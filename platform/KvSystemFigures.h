#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kv {

// Processor and memory figures of the workstation, read from /proc.
// The parsers take the file's bytes so they can be tested on fixtures.

struct CpuTimes {
    quint64 busyTicks = 0;
    quint64 totalTicks = 0;
    // The part of busyTicks spent in user mode (user + nice); the rest of
    // it is system time (system, interrupts, steal).
    quint64 userTicks = 0;
};

struct MemoryFigures {
    quint64 totalKiB = 0;
    quint64 availableKiB = 0;
};

// The aggregate "cpu" line of /proc/stat.
std::optional<CpuTimes> parseProcStat(const QByteArray &text);
// Usage in percent (0..100) between two samples; 0 when no time passed.
int cpuUsagePercent(const CpuTimes &earlier, const CpuTimes &later);

// MemTotal and MemAvailable of /proc/meminfo (MemFree + Buffers + Cached on
// kernels without MemAvailable).
std::optional<MemoryFigures> parseMeminfo(const QByteArray &text);
// Memory in use, in percent (0..100).
int memoryUsagePercent(const MemoryFigures &m);

std::optional<CpuTimes> readCpuTimes(const QString &path = QStringLiteral("/proc/stat"));
std::optional<MemoryFigures> readMemoryFigures(const QString &path = QStringLiteral("/proc/meminfo"));

} // namespace kv
