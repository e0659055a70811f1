#pragma once
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kv {

// Byte counters of one network interface, as the kernel lists them in
// /proc/net/dev. The parser takes the file's bytes so fixtures can test it.
struct NetCounters {
    QString name;
    quint64 receivedBytes = 0;
    quint64 sentBytes = 0;
};

// Lines that are not "name: rx_bytes ... tx_bytes ..." are skipped; none
// usable (or a file without the two header lines) gives nothing.
std::optional<QList<NetCounters>> parseProcNetDev(const QByteArray &text);
// Names of the interfaces that are up and running (getifaddrs).
std::optional<QSet<QString>> upAndRunningInterfaces();
// The counters of the interfaces that are up and running, in /proc order.
std::optional<QList<NetCounters>> readNetCounters(const QString &path = QStringLiteral("/proc/net/dev"));

} // namespace kv
