// Login kind of a typed address or P2P identifier.
#include "KvAddressRules.h"
#include "KvEquipmentModelEnv.h"
#include "KvLoginKindRules.h"
#include "Widget_Device_Add.h"

#include <QDebug>

namespace {

constexpr int kKindSn = 1;
constexpr int kKindTutk = 2;
constexpr int kKindVvsee = 4;
constexpr int kKindKvVv = 5;
constexpr int kKindPindrel = 8;
constexpr int kKindShangyunV2 = 9;
constexpr int kKindOmbry = 10;
constexpr int kKindKv = 11;
constexpr int kKindDdns = 12;
constexpr int kIdLength = 20;
constexpr int kKvIdLength = 18;
constexpr int kKvIdChecked = 3;

bool startsWith(const QString &text, int n, const char *prefix, Qt::CaseSensitivity cs)
{
    return text.left(n).compare(QLatin1String(prefix), cs) == 0;
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes, Qt::CaseSensitivity cs)
{
    for (const char *p : prefixes) {
        if (startsWith(text, 3, p, cs))
            return true;
    }
    return false;
}

void note(const char *kind)
{
    qDebug().noquote() << "setDeviceLoginType" << "P2P type:" << kind;
}

} // namespace

bool Widget_Device_Add::isKvTypeP2P(const QString &text)
{
    if (text.size() != kKvIdLength)
        return false;
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789");
    for (int i = kKvIdChecked; i < text.size(); ++i) {
        if (!alphabet.contains(text.at(i)))
            return false;
    }
    return true;
}

void Widget_Device_Add::setDeviceLoginType(bool &isAddress, int &p2pKind, int &, int &, QString &text)
{
    text = text.trimmed();
    // An IPv6 address has no full stop but is no identifier either: taken
    // for one, "::1" went to the P2P service as an identifier.
    if (kvaddress::isIpv6Address(text))
        return;
    if (text.contains(QLatin1Char('.'))) {
        if (text.contains(QLatin1String("quiskddns")))
            p2pKind = kKindDdns;
        return;
    }
    isAddress = false;
    const int n = text.size();
    const auto cs = Qt::CaseSensitive;
    const auto ci = Qt::CaseInsensitive;
    if (startsWith(text, 2, "sn", cs)) {
        p2pKind = kKindSn;
        note("sn");
    } else if (isKvTypeP2P(text)) {
        p2pKind = kKindKv;
        note("Kv");
    } else if (n == kIdLength) {
        p2pKind = kKindTutk;
    } else if ((startsWith(text, 3, "ZEQ", ci) && n < kIdLength) || startsWithAny(text, {"ZIW", "WOP", "YIF"}, cs)
               || startsWithAny(text, {"GEJ", "XUV", "RUV"}, ci)) {
        p2pKind = kKindVvsee;
        note("VVSEE_ID");
    } else if (startsWith(text, 4, "ZUMB", ci)) {
        p2pKind = kKindShangyunV2;
        note("SHANGYUNV2_ID");
    } else if (startsWith(text, 2, "JZ", cs)) {
        p2pKind = kKindOmbry;
        note("OMBRYTAMSEL_ID");
    } else if ((startsWith(text, 3, "KvV", ci) && n < kIdLength) || startsWith(text, 3, "GUX", ci)) {
        p2pKind = kKindKvVv;
        note("KvVV_ID");
    } else if (startsWith(text, 2, "qn", cs)) {
        p2pKind = kKindSn;
        note("DDNS_ID");
    } else if (startsWith(text, 3, "QEZ", ci)) {
        p2pKind = kKindTutk;
        note("TUTK_ID");
    } else if (kvedition::is("PINDREL")) {
        p2pKind = kKindPindrel;
        note("PINDREL_ID");
    } else if (kvedition::is("SPRELK")) {
        p2pKind = kKindVvsee;
        note("VVSEE_ID");
    } else {
        p2pKind = kKindTutk;
        note("TUTK_ID");
    }
}

void Widget_Device_Add::setMIRADdevLoginType(bool &isAddress, int &p2pKind, int &, int &, QString text)
{
    if (text.contains(QLatin1Char('.')) || kvaddress::isIpv6Address(text))
        return;
    isAddress = false;
    p2pKind = (text.size() == 12 || text.size() == kIdLength) ? kKindTutk : kKindKvVv;
}

namespace {

// The rules above, in the form the login dialog's layer sees.
class DeviceAddLoginKindRules final : public KvLoginKindRules {
public:
    void setDeviceLoginType(bool &isAddress, int &p2pKind, QString &text) const override
    {
        int unused1 = 0;
        int unused2 = 0;
        Widget_Device_Add::setDeviceLoginType(isAddress, p2pKind, unused1, unused2, text);
    }
    void setMIRADdevLoginType(bool &isAddress, int &p2pKind, const QString &text) const override
    {
        int unused1 = 0;
        int unused2 = 0;
        Widget_Device_Add::setMIRADdevLoginType(isAddress, p2pKind, unused1, unused2, text);
    }
};

} // namespace

void Widget_Device_Add::installLoginKindRules()
{
    static const DeviceAddLoginKindRules rules;
    KvLoginKindRules::install(&rules);
}
