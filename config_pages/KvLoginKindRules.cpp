#include "KvLoginKindRules.h"

#include <QAtomicPointer>

namespace {
QAtomicPointer<const KvLoginKindRules> g_rules;
} // namespace

const KvLoginKindRules *KvLoginKindRules::rules() { return g_rules.loadAcquire(); }

void KvLoginKindRules::install(const KvLoginKindRules *rules) { g_rules.storeRelease(rules); }

bool KvLoginKindRules::deviceLoginType(bool &isAddress, int &p2pKind, QString &text)
{
    const KvLoginKindRules *r = rules();
    if (!r)
        return false;
    r->setDeviceLoginType(isAddress, p2pKind, text);
    return true;
}

bool KvLoginKindRules::miradDevLoginType(bool &isAddress, int &p2pKind, const QString &text)
{
    const KvLoginKindRules *r = rules();
    if (!r)
        return false;
    r->setMIRADdevLoginType(isAddress, p2pKind, text);
    return true;
}
