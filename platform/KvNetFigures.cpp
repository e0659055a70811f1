/*
 * Joins two system sources: getifaddrs says which interfaces are up and running, and the kernel's
 * table gives the byte counts. readNetCounters takes the names first, then lets parseProcNetDev
 * work on the file's bytes and keeps the entries found in both. A failed step gives nullopt, but
 * an empty list when no listed interface is up.
 */
#include "KvNetFigures.h"

#include <QFile>
#include <QList>

#include <ifaddrs.h>
#include <net/if.h>

namespace kv {

namespace {
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kReceivedBytesField = 0;
// Index among the fields after the colon: the eight receive columns (0 to 7) come first.
constexpr int kSentBytesField = 8;
} // namespace

std::optional<QList<NetCounters>> parseProcNetDev(const QByteArray &text)
{
    QList<NetCounters> out;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        if (name.isEmpty() || name.contains('|'))
            continue;
        // Cutting at the colon also handles "eth0:100 1 ...", where no space follows it;
        // simplified() folds the column padding, which would otherwise give empty fields.
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        if (fields.size() <= kSentBytesField)
            continue;
        bool okRx = false;
        bool okTx = false;
        NetCounters c;
        c.name = QString::fromLatin1(name);
        c.receivedBytes = fields[kReceivedBytesField].toULongLong(&okRx);
        c.sentBytes = fields[kSentBytesField].toULongLong(&okTx);
        if (okRx && okTx)
            out << c;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<QSet<QString>> upAndRunningInterfaces()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    QSet<QString> names;
    // The list has an entry per address, so a name can come up repeatedly; the set keeps it once.
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        if (a->ifa_name && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING))
            names.insert(QString::fromLocal8Bit(a->ifa_name));
    }
    freeifaddrs(list);
    return names;
}

std::optional<QList<NetCounters>> readNetCounters(const QString &path)
{
    const auto up = upAndRunningInterfaces();
    if (!up)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto all = parseProcNetDev(file.read(kMaxFileBytes));
    if (!all)
        return std::nullopt;
    QList<NetCounters> out;
    for (const NetCounters &c : *all)
        if (up->contains(c.name))
            out << c;
    return out;
}

} // namespace kv
