// The cross-counting scene data of the AI scene window: the configuration
// read chain, the real-time poll with its day statistics, and the dispatch
// of every reply the window and its pages await.
#include "kvAIScene.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvDate.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvAISceneIds.h"
#include "kvSceneGroupChannel.h"
#include "kvSceneSearch.h"
#include "kvSceneSetup.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QtDebug>

namespace {
using namespace kvaiscene;

const QString kRealTimeGetPath = QStringLiteral("/API/AI/Scenario/CC/RealTime/Get");
const QString kStatisticsPath = QStringLiteral("/API/AI/Scenario/CC/Statistics/Set");
const QString kRangePath = QStringLiteral("/API/AI/Scenario/CC/Config/Range");
const QString kConfigGetPath = QStringLiteral("/API/AI/Scenario/CC/Config/Get");
const QString kChannelConfigPath = QStringLiteral("/API/AI/Setup/CrossCount/Get");

QString todayText()
{
    // Latin digits whatever the workstation's locale: the recorder reads the date.
    return KvDate::toString(QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs()).date(), QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// The pointer test comes first so that the other two are not reached with a null device.
bool kvAIScene::usableDevice() const
{
    return m_pCurDevice && m_pCurDevice->isLoggedIn() && m_pCurDevice->isOnlineDev();
}

// Gives false when there is no device or no HTTP object to send with, otherwise the result of
// postAPI. Callers that show a busy indicator start it only on true. Login and online state are
// not tested here; a caller that depends on them asks usableDevice() first. The msgType is the
// number by which recHttpResp recognises the reply.
bool kvAIScene::post(const QString &path, const QJsonObject &body, int msgType, int timeoutSec)
{
    if (!m_pCurDevice || !m_pCurDevice->m_httpObj)
        return false;
    return m_pCurDevice->m_httpObj->postAPI(path, body, msgType, timeoutSec, -1);
}

// Starts a chain that recHttpResp carries on: the kConfigRange reply fills the ranges and requests
// the values, and the kConfigGet reply fills the values, ends the busy indicator and requests the
// channel types. One indicator therefore spans the first two requests.
void kvAIScene::getCCSetupData()
{
    if (!usableDevice()) {
        kvaiscene::message(LoadStringFromID(kTextNotUsable), false);
        return;
    }
    if (post(kRangePath, versioned({}), kConfigRange, kRequestTimeoutSec))
        kvaiscene::startBusy(this, kBusySeconds);
}

void kvAIScene::getChannelType()
{
    post(kChannelConfigPath, versioned({{QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}}),
         kChannelConfig, kRequestTimeoutSec);
}

// Returns silently on an unusable device, where getCCSetupData shows a message. The reply also
// sets off the day statistics request.
void kvAIScene::getCCScenario()
{
    if (!usableDevice())
        return;
    post(kRealTimeGetPath, versioned({{QStringLiteral("msgType"), QStringLiteral("get_CCScenario_RTData")}}),
         kRealTimeGet, kRequestTimeoutSec);
}

// Builds parallel arrays: the type at position i of ChnObjType belongs to the id at position i of
// Channels, and GrpObjType pairs with Groups likewise. With channel 3 of type 1 in one entry and
// channel 5 of type 2 in the next, Channels is [3, 5] and ChnObjType is [1, 2]. A missing id or
// type is appended as 0, which keeps the pairs aligned.
QJsonObject kvAIScene::dayStatisticsBody(const QJsonObject &reply, const QString &date)
{
    QJsonArray channels;
    QJsonArray groups;
    QJsonArray channelTypes;
    QJsonArray groupTypes;
    // Every entry of the real-time reply counts: a device that reports its
    // scenes in several entries gets the statistics of all of them.
    const QJsonArray entries = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject info = entry.toObject();
        for (const QJsonValue &c : info.value(QStringLiteral("Channels")).toArray()) {
            const QJsonObject o = c.toObject();
            channelTypes.append(o.value(QStringLiteral("ObjType")).toInt());
            channels.append(o.value(QStringLiteral("ChnId")).toInt());
        }
        for (const QJsonValue &g : info.value(QStringLiteral("Groups")).toArray()) {
            const QJsonObject o = g.toObject();
            groupTypes.append(o.value(QStringLiteral("ObjType")).toInt());
            groups.append(o.value(QStringLiteral("GroupId")).toInt());
        }
    }
    const QJsonObject data{{QStringLiteral("Channels"), channels},
                           {QStringLiteral("Groups"), groups},
                           {QStringLiteral("ReportType"), QStringLiteral("Day")},
                           {QStringLiteral("Date"), date},
                           {QStringLiteral("ChnObjType"), channelTypes},
                           {QStringLiteral("GrpObjType"), groupTypes}};
    return QJsonObject{{QStringLiteral("data"), data}};
}

// The real-time reply supplies the channels and groups to ask about, so without usable data in it
// no request goes out.
void kvAIScene::getCCSearchAll(const QJsonObject &reply)
{
    if (!usableDevice() || reply.isEmpty())
        return;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return;
    if (reply.value(QStringLiteral("result")).toString() == QLatin1String("failed"))
        return;
    post(kStatisticsPath, dayStatisticsBody(reply, todayText()), kDayStatistics, kRequestTimeoutSec);
}

QMap<int, QString> kvAIScene::channelTypes(const QJsonObject &reply)
{
    QMap<int, QString> types;
    const QJsonObject info = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    for (auto it = info.begin(); it != info.end(); ++it) {
        const QJsonObject channel = it.value().toObject();
        if (!channel.contains(QStringLiteral("type")))
            continue;
        bool ok = false;
        // The longer prefix has to go first: removing "CH" from "IP_CH2" at once would leave
        // "IP_2", which is not a number.
        const int number = QString(it.key()).remove(QStringLiteral("IP_CH")).remove(QStringLiteral("CH")).toInt(&ok);
        // Keys are zero-based channel numbers, so "CH4" is stored under 3. Names that do not parse
        // share the key -1, where the last one read stays.
        types.insert(ok ? number - 1 : -1, channel.value(QStringLiteral("type")).toString());
    }
    return types;
}

void kvAIScene::analysisChannelType(const QJsonObject &reply)
{
    qInfo().noquote() << "cross-counting channel configuration:"
                      << QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    m_pGroupChanelScene->setChannelTypeMap(channelTypes(reply));
}

// Real-time and day statistics replies are handled ahead of the common failure test. A failed poll
// therefore neither pops up a message nor ends the busy indicator of another request that is still
// running.
void kvAIScene::recHttpResp(int index, QJsonObject obj, int res)
{
    const bool live = m_inner->currentIndex() == kLivePage;
    if (index == kRealTimeGet) {
        m_pGroupChanelScene->analyseGetCCScenario(obj, live, true);
        m_pSearchScene->analyseAppealobj(obj);
        // The statistics request is built from this very reply, so it can only follow here.
        getCCSearchAll(obj);
        return;
    }
    if (index == kDayStatistics) {
        m_pGroupChanelScene->analyseSearchCCScenario(obj);
        return;
    }
    // Common end for the remaining failures. The handlers below are not reached, so a chain stops
    // here as well: after a failed picture download, for example, the next name is not requested.
    if (res == 1 || obj.isEmpty()) {
        kvaiscene::stopBusy();
        kvaiscene::message(obj.value(QStringLiteral("reason")).toString(), false);
        return;
    }
    switch (index) {
    case kRealTimeSet:
        // Same analysis as for the polled reply but with false as the last argument, and neither
        // the search page nor the day statistics are involved.
        m_pGroupChanelScene->analyseGetCCScenario(obj, live, false);
        break;
    case kSearchStatistics:
        kvaiscene::stopBusy();
        m_pSearchScene->analyseSearchCCScenario(obj);
        break;
    case kMapGet:
        m_pGroupChanelScene->analyseGroupEmapCCScenario(obj);
        kvaiscene::stopBusy();
        break;
    case kMapSet:
        kvaiscene::stopBusy();
        qDebug().noquote() << "Set_CC_GroupEmap index :" << index
                           << "recv obj:" << QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
        break;
    case kConfigRange:
        // Ranges for a device that is no longer usable are dropped; the busy
        // indicator then ends at its own time-out, as when the values cannot
        // be asked for.
        if (!usableDevice())
            break;
        // The setup page takes in the ranges before the values are even requested, so within this
        // chain the values cannot arrive ahead of their ranges.
        m_pSetupScene->analysisRange(obj);
        post(kConfigGetPath, versioned({}), kConfigGet, kRequestTimeoutSec);
        break;
    case kConfigGet:
        m_pSetupScene->analysisValue(obj);
        m_pSetupScene->updateInterface();
        kvaiscene::stopBusy();
        // Asked for after the indicator has ended, so the channel types load without one.
        getChannelType();
        break;
    case kConfigSet:
        kvaiscene::stopBusy();
        if (obj.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
            kvaiscene::message(LoadStringFromID(kTextSaved), true);
            // Reads the scenario again so that the pages follow the configuration just saved.
            getCCScenario();
        } else {
            kvaiscene::message(LoadStringFromID(kTextSaveFailed), false);
        }
        break;
    case kImageList:
        // The picture replies drive chains of their own: the list and each downloaded picture
        // request the next download, and each finished upload sends the next pending file.
        analysisGetNameList(obj);
        break;
    case kImageData:
        analysisGetImage(obj);
        break;
    case kImageAdd:
        analysisAddImage(obj);
        break;
    case kImageDelete:
        analysisDeleteImage(obj);
        break;
    case kChannelConfig:
        analysisChannelType(obj);
        break;
    default:
        break;
    }
}
