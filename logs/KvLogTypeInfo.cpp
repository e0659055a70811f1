#include "KvLogTypeInfo.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"

#include <functional>

KvLogTypeInfo *KvLogTypeInfo::s_logInfo = nullptr;

namespace {

constexpr int kAllText = 14;
const QString kSeparator = QStringLiteral(" -- ");

// Alarm-list groups by their first text id.
constexpr int kChannelAlarms = 751;
constexpr int kDeviceEvents = 1319;
constexpr int kAnalytics = 109;
constexpr int kFireMeasure = 2672;
constexpr int kFaceObjects = 2291;

QString twoPart(int main, int sub)
{
    return LoadStringFromID(main) + kSeparator + LoadStringFromID(sub);
}

} // namespace

KvLogTypeInfo::Editions KvLogTypeInfo::Editions::fromSettings()
{
    Editions e;
    if (KvAppSettings *s = KvAppSettings::instance()) {
        e.quarn = s->isQuarn;
        e.tolva = s->isTolva;
        e.denvar = s->isDenvar;
        e.vexlor = s->isVexlor;
        e.gristan = s->isGristanEdition;
    }
    return e;
}

KvLogTypeInfo::KvLogTypeInfo(QObject *parent)
    : KvLogTypeInfo(Editions::fromSettings(), parent)
{
}

KvLogTypeInfo::KvLogTypeInfo(const Editions &editions, QObject *parent)
    : QObject(parent)
{
    build(editions);
}

KvLogTypeInfo *KvLogTypeInfo::getInstance()
{
    if (!s_logInfo)
        s_logInfo = new KvLogTypeInfo;
    return s_logInfo;
}

const QVector<KvLogTypeInfo::Entry> *KvLogTypeInfo::list(int mainType) const
{
    switch (mainType) {
    case 0:
        return &m_alarmTypes;
    case 1:
        return &m_operationTypes;
    case 2:
        return &m_systemTypes;
    default:
        return nullptr;
    }
}

void KvLogTypeInfo::build(const Editions &e)
{
    struct Row {
        int code;
        int main; // 0: one-part text
        int sub;
        bool shown;
    };
    const bool tolva = e.tolva;
    const bool denvar = e.denvar;
    const bool plain = !tolva && !denvar;
    QVector<Row> rows{
        {3, kChannelAlarms, 2059, true},
        {5, kChannelAlarms, 2060, !tolva},
        {11, kChannelAlarms, 186, !denvar},
        {22, kChannelAlarms, 230, tolva},
        {4, kChannelAlarms, 304, !tolva},
        {44, kDeviceEvents, 2319, true},
        {23, kDeviceEvents, 1133, !tolva},
        {40, kDeviceEvents, 1143, !e.gristan},
        {6, kAnalytics, 2653, plain},
        {8, kAnalytics, 2644, !denvar},
        {9, kAnalytics, 2645, !denvar},
        {10, kAnalytics, 2652, !denvar},
        {12, kAnalytics, 2314, !denvar && !e.vexlor},
        {13, kAnalytics, 2642, !denvar},
        {14, kAnalytics, 2646, !denvar},
        {20, kAnalytics, 2655, plain},
        {16, kAnalytics, 2648, plain},
        {17, kAnalytics, 2649, plain},
        {18, kAnalytics, 2650, plain},
        {19, kAnalytics, 2651, plain},
        {69, kAnalytics, 2630, plain},
        {70, kAnalytics, 2631, plain},
        {71, kAnalytics, 2632, plain},
        {15, kAnalytics, 2643, true},
        {45, kAnalytics, 2481, e.quarn},
        {46, kAnalytics, 2482, e.quarn},
        {47, kAnalytics, 2483, e.quarn},
        {48, kAnalytics, 2484, e.quarn},
        {21, kAnalytics, 1381, tolva && !e.quarn},
        {72, kFireMeasure, 2673, plain},
        {73, kFireMeasure, 2674, plain},
        {49, kFaceObjects, 1295, true},
        {50, kFaceObjects, 1294, true},
        {51, kFaceObjects, 2196, !tolva},
        {52, kFaceObjects, 1296, true},
        {53, kFaceObjects, 1297, true},
        {54, kFaceObjects, 2195, !tolva},
        {55, kFaceObjects, 2729, true},
        {56, kFaceObjects, 2730, true},
        {57, kFaceObjects, 2731, !tolva},
        {58, kFaceObjects, 2222, !tolva},
        {59, kFaceObjects, 2445, true},
    };
    constexpr int kSnapFirst = 60;
    constexpr int kSnapLast = 68;
    constexpr int kSnapFirstText = 2633;
    for (int code = kSnapFirst; code <= kSnapLast; ++code)
        rows.append({code, kFaceObjects, kSnapFirstText + code - kSnapFirst, !tolva});
    rows.append({37, 0, 1141, e.gristan});
    rows.append({38, 0, 1142, e.gristan});
    rows.append({39, 0, 1144, e.gristan});
    rows.append({40, 0, 1143, e.gristan});

    m_alarmTypes.clear();
    m_alarmTypes.append({74, LoadStringFromID(kAllText)});
    for (const Row &r : rows) {
        if (r.shown)
            m_alarmTypes.append({r.code, r.main ? twoPart(r.main, r.sub) : LoadStringFromID(r.sub)});
    }

    const QVector<QPair<int, int>> operations{{13, kAllText}, {1, 843}, {2, 702}, {3, 703}, {4, 704},
                                              {5, 705},       {6, 663}, {7, 706}, {8, 213}, {9, 626}};
    m_operationTypes.clear();
    for (const auto &o : operations)
        m_operationTypes.append({o.first, LoadStringFromID(o.second)});

    const QVector<QPair<int, int>> systems{{8, kAllText}, {1, 683}, {2, 684},  {3, 685},
                                           {4, 2166},     {5, 369}, {6, 707}, {7, 631}};
    m_systemTypes.clear();
    for (const auto &s : systems)
        m_systemTypes.append({s.first, LoadStringFromID(s.second)});
}
