#include "KvWebClientDef.h"

#include <QDebug>
#include <QMutex>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace {
constexpr int kEditionCount = 318; // positions 0..317; the closing entry follows
// (first position, repeated position) of the two names that occur twice.
constexpr std::pair<int, int> kRepeatedPositions[] = {{99, 134}, {208, 315}};

const char *const kLanguages[] = {"CHS", "CHT", "CSY", "DAN", "ENU", "FIN", "FRA", "DEU", "ELL", "HEB", "HUN",
                                  "ITA", "JPN", "PLK", "PTG", "RUS", "ESN", "THA", "SLV", "ROM", "BRG", "ARA",
                                  "HIN", "VIE", "HOL", "TUR", "POS", "SVE", "KOR", "IND", "PTB", "FLM", "UKA"};

std::atomic<KvWebClientDef *> s_instance{nullptr};
std::atomic<bool> s_destroyed{false};
QMutex s_mutex;
} // namespace

KvWebClientDef::KvWebClientDef()
{
    for (const char *code : kLanguages)
        m_langList << QString::fromLatin1(code);
    // The customer edition names come with the product line's edition data,
    // position by position as the device pages list them; until they are
    // deployed each position carries a neutral place-holder name.
    for (int i = 0; i < kEditionCount; ++i)
        m_clientList << (i == kNeutralType ? QStringLiteral("NORMAL")
                                           : QStringLiteral("EDITION_%1").arg(i, 3, 10, QLatin1Char('0')));
    // The edition started with the fixed key stands at its position under that key.
    m_clientList[kFixedKeyType] = fixedEditionKey();
    // Two editions were numbered twice; the pages know both positions, and a
    // lookup finds the first.
    for (const auto &twice : kRepeatedPositions)
        m_clientList[twice.second] = m_clientList.at(twice.first);
    m_clientList << QStringLiteral("MAX_CUSTOM");
}

QString KvWebClientDef::fixedEditionKey() { return QStringLiteral("ORVANTE"); }

KvWebClientDef *KvWebClientDef::instance()
{
    if (s_destroyed.load())
        return nullptr;
    if (KvWebClientDef *p = s_instance.load())
        return p;
    QMutexLocker lock(&s_mutex);
    if (!s_instance.load() && !s_destroyed.load()) {
        s_instance.store(new KvWebClientDef);
        std::atexit(&KvWebClientDef::destroy);
    }
    return s_instance.load();
}

void KvWebClientDef::destroy()
{
    s_destroyed.store(true);
    delete s_instance.exchange(nullptr);
}

int KvWebClientDef::getClientType(const QString &name) const
{
    const int at = m_clientList.indexOf(name);
    if (at < 0)
        return kNeutralType;
    qDebug() << "getClientType" << "vendor:" << name << "Client Type:" << at;
    return at;
}
