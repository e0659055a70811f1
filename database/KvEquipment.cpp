#include "KvEquipment.h"

#include "KvDbRecords.h"

#include <QStringList>
#include <QTimer>

namespace {
// Bits 40-43 of the device type word hold the kind of device.
constexpr int kTypeShift = 40;
constexpr quint64 kTypeMask = 0xF;
constexpr int kStringUnknownType = 648;
constexpr int kIpParts = 4;

bool byName(const KvEquipment *a, const KvEquipment *b, bool ascending)
{
    return ascending ? a->deviceName < b->deviceName : a->deviceName > b->deviceName;
}

bool compare(KvEquipment *a, KvEquipment *b, bool ascending)
{
    switch (KvEquipment::Sortline) {
    case 2:
        return ascending ? a->deviceTypeText < b->deviceTypeText : a->deviceTypeText > b->deviceTypeText;
    case 3:
        return KvEquipment::IpSort(a->ipAddress, b->ipAddress, ascending, 0);
    case 10:
        if (a->activated != b->activated)
            return ascending ? b->activated : a->activated;
        return byName(a, b, ascending);
    case 12:
        if (a->added != b->added)
            return ascending ? b->added : a->added;
        return byName(a, b, ascending);
    default:
        return byName(a, b, ascending);
    }
}
} // namespace

KvModel_Base::KvModel_Base(int kind, QObject *parent) : QObject(parent), m_kind(kind) {}

bool KvModel_Base::setCheckState(unsigned char state)
{
    m_checkState = state;
    return true;
}

int KvEquipment::Sortline = 1;

KvEquipment::KvEquipment(QObject *parent) : KvModel_Base(kItemKind, parent) {}

bool KvEquipment::AscendingtoData(KvEquipment *a, KvEquipment *b) { return compare(a, b, true); }

bool KvEquipment::DescendingtoData(KvEquipment *a, KvEquipment *b) { return compare(a, b, false); }

bool KvEquipment::IpSort(const QString &a, const QString &b, bool ascending, int part)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = part; i < kIpParts; ++i) {
        const int na = pa.value(i).toInt();
        const int nb = pb.value(i).toInt();
        if (na != nb || i == kIpParts - 1)
            return ascending ? na < nb : na > nb;
    }
    return false;
}

QString KvEquipment::getDeviceType() const
{
    if (deviceTypeWord == 0)
        return KvDbHooks::loadString(kStringUnknownType);
    return classText(deviceTypeWord);
}

QString KvEquipment::classText(quint64 typeWord)
{
    switch ((typeWord >> kTypeShift) & kTypeMask) {
    case 3:
        return QStringLiteral("NVR");
    case 4:
        return QStringLiteral("IPC");
    case 7:
        return QStringLiteral("SWITCH");
    default:
        return QStringLiteral("DVR");
    }
}

void KvEquipment::showActivateTips(const QString &tip)
{
    if (!m_tipTimer) {
        m_tipTimer = new QTimer(this);
        m_tipTimer->setInterval(kTipDurationMs);
        connect(m_tipTimer, &QTimer::timeout, this, [this] {
            m_tipTimer->stop();
            activationTip.clear();
        }, Qt::UniqueConnection);
    }
    if (m_tipTimer->isActive())
        m_tipTimer->stop();
    m_tipTimer->start();
    activationTip = tip;
}
