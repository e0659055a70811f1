// The face scene's counters and live pictures: the chain of four count
// requests over the search range, and the sorting of pushed AI pictures
// into the four lists.
#include "kvAISceneFace.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvAISceneFaceList.h"
#include "kvAttendancePicInfo.h"
#include "kvChannelData.h"

#include <QJsonArray>
#include <QLabel>

namespace {
const QString kCountPath = QStringLiteral("/API/AI/VhdLogCount/Get");
const QString kSnapSearchPath = QStringLiteral("/API/AI/SnapedFaces/Search");
const QString kRangeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int kCountTimeoutSec = 20;
constexpr int kMediaProtocol = 2;
constexpr int kSteps = 4;
constexpr int kTextBadRange = 1237;
constexpr int kTextUnknown = 648;
constexpr int kTextMale = 926;
constexpr int kTextFemale = 927;
constexpr int kTextNone = 155;
constexpr int kTextWorn = 1353;
constexpr int kTextChannel = 1051;
constexpr int kFaceType = 0;
constexpr int kHiddenType = 10;
constexpr int kLastType = 19;

// A number key: its integer, or `fallback` when missing or null.
int numberOr(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? fallback : v.toInt();
}

QString yesNoText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QString();
    const int n = v.toInt();
    return LoadStringFromID(n == -1 ? kTextUnknown : n == 0 ? kTextNone : kTextWorn);
}

QByteArray base64Of(const QJsonObject &o, const char *key)
{
    // Lenient: characters outside the alphabet are skipped.
    return QByteArray::fromBase64(o.value(QLatin1String(key)).toString().toLatin1());
}
} // namespace

QList<int> kvAISceneFace::typesOfStep(int step)
{
    switch (step) {
    case 0:
        return {0};
    case 1:
        return {1, 3, 5, 11, 14, 17};
    case 2:
        return {2, 4, 6, 12, 15, 18};
    case 3:
        return {7, 8, 9, 13, 16, 19};
    default:
        return {};
    }
}

int kvAISceneFace::stepOfType(int type)
{
    for (int step = 0; step < kSteps; ++step)
        if (typesOfStep(step).contains(type))
            return step;
    return -1;
}

QLabel *kvAISceneFace::counterOfStep(int step) const
{
    QLabel *labels[] = {m_pLabFaceCount, m_pLabHumanCount, m_pLabVehicleCount, m_pLabNoVehicleCount};
    return step >= 0 && step < kSteps ? labels[step] : nullptr;
}

kvAISceneFaceList *kvAISceneFace::listOfStep(int step) const
{
    kvAISceneFaceList *lists[] = {m_AIsceneFace, m_AIsceneHuman, m_AIsceneVehicle, m_AIsceneNovehicle};
    return step >= 0 && step < kSteps ? lists[step] : nullptr;
}

void kvAISceneFace::startCountChain()
{
    // Replies carry no step of their own; with two chains in flight a reply
    // would fill the other chain's counter. The newer range runs after.
    if (m_chainRunning) {
        m_chainPending = true;
        return;
    }
    m_countStep = 0;
    searchPicCount();
}

void kvAISceneFace::endCountChain()
{
    m_chainRunning = false;
    m_countStep = 0;
    if (m_chainPending) {
        m_chainPending = false;
        startCountChain();
    }
}

bool kvAISceneFace::sendRequest(const QString &path, const QJsonObject &request)
{
    if (!m_curDevice)
        return false;
    if (m_curDevice->httpProtocol() == kMediaProtocol) {
        FaceOperateObj *ops = deviceFaceOperate(m_curDevice);
        // Over the media session no reply of message type 208 follows.
        if (ops)
            ops->OnOperateRsp(request, m_curDevice);
        return false;
    }
    if (!m_curDevice->m_httpObj)
        return false;
    return m_curDevice->m_httpObj->postAPI(path, request, kCountMsgType, kCountTimeoutSec, -1);
}

void kvAISceneFace::searchPicCount()
{
    if (!m_curDevice)
        return;
    if (m_searchStart.msecsTo(m_searchEnd) < 0) {
        kvaiscene::message(LoadStringFromID(kTextBadRange), false);
        m_chainRunning = false;
        m_chainPending = false;
        return;
    }
    QJsonArray channels;
    for (kvChannelData *c : kvaiscene::channelsOf(m_curDevice->m_id))
        channels.append(qint64(c->m_no));
    QJsonArray types;
    for (int t : typesOfStep(m_countStep))
        types.append(t);
    const QJsonObject data{{"StartTime", KvDateTime::toString(m_searchStart, kRangeFormat)},
                           {"EndTime", KvDateTime::toString(m_searchEnd, kRangeFormat)},
                           {"Chn", channels},
                           {"Engine", 0},
                           {"Type", types}};
    m_chainRunning = sendRequest(kCountPath, QJsonObject{{"data", data}});
    if (!m_chainRunning && m_chainPending) {
        m_chainPending = false;
        m_countStep = 0;
    }
}

void kvAISceneFace::AISceneSlot(int msgType, QJsonObject reply, int status)
{
    if (msgType != kCountMsgType)
        return;
    const QJsonValue http = reply.value(QStringLiteral("htt_status"));
    if (http.isNull() || http.isUndefined() || status != 0 || http.toInt() != 200) {
        // The chain stops where it is; a range chosen meanwhile runs now.
        if (m_chainRunning)
            endCountChain();
        return;
    }
    if (!m_chainRunning)
        return; // no request of ours is waiting for it
    analysisSearchPic(reply.value(QStringLiteral("data")).toObject());
}

void kvAISceneFace::analysisSearchPic(QJsonObject data)
{
    qint64 sum = 0;
    for (const QJsonValue &v : data.value(QStringLiteral("Count")).toArray())
        sum += v.isDouble() ? qint64(v.toDouble()) : 0;
    if (QLabel *label = counterOfStep(m_countStep))
        label->setText(QString::number(sum));
    if (m_countStep < kSteps - 1 && !m_chainPending) {
        ++m_countStep;
        searchPicCount();
        return;
    }
    // The fourth reply, or a newer range waits: start over with faces.
    endCountChain();
}

void kvAISceneFace::appealAIScenePic(int kind, QJsonObject message)
{
    QString key;
    if (kind == 1)
        key = QStringLiteral("FaceInfo");
    else if (kind == 0)
        key = QStringLiteral("SnapedObjInfo");
    else
        return;
    for (const QJsonValue &v : message.value(key).toArray())
        showPicToWidget(v.toObject());
}

void kvAISceneFace::showPicToWidget(QJsonObject element)
{
    const int type = element.value(QStringLiteral("Type")).toInt();
    const int step = type == kHiddenType || type < 0 || type > kLastType ? -1 : stepOfType(type);
    if (step < 0)
        return;
    AttendancePicInfo info;
    QString channel = m_curDevice ? m_curDevice->getBoardChName(element.value(QStringLiteral("Chn")).toInt()) : QString();
    channel.replace(QLatin1Char('_'), QLatin1Char(' '));
    channel.replace(QStringLiteral("CH"), LoadStringFromID(kTextChannel));
    info.channelText = channel;
    info.time = QDateTime::fromTime_t(uint(element.value(QStringLiteral("EndTime")).toDouble()))
                    .toTimeSpec(Qt::UTC);
    if (type == kFaceType) {
        info.picture = base64Of(element, "Image2");
        info.secondPicture = base64Of(element, "Image1");
        const QJsonValue group = element.value(QStringLiteral("GrpId"));
        if (m_curDevice && !group.isUndefined() && !group.isNull()) {
            const qint64 id = qint64(group.toDouble());
            if (m_curDevice->m_faceGroups.contains(id))
                info.secondText = m_curDevice->m_faceGroups.value(id).value(QStringLiteral("Name")).toString();
        }
        const int age = numberOr(element, "fAttrAge", -1);
        info.attribute2 = age == -1 ? LoadStringFromID(kTextUnknown) : QString::number(age);
        const int gender = numberOr(element, "Gender", -1);
        info.attribute1 = LoadStringFromID(gender == -1 ? kTextUnknown : gender == 0 ? kTextMale : kTextFemale);
        info.attribute4 = yesNoText(element, "GlassesType");
        info.attribute3 = yesNoText(element, "MouthMask");
        m_AIsceneFace->AddFaceImagePic(&info);
    } else {
        info.picture = base64Of(element, "ObjectImage");
        listOfStep(step)->AddImagePic(&info);
    }
    QLabel *counter = counterOfStep(step);
    counter->setText(QString::number(counter->text().toLongLong() + 1));
}

void kvAISceneFace::searchFace(QJsonObject query)
{
    if (!m_curDevice)
        return;
    query.insert(QStringLiteral("Similarity"), -1);
    query.insert(QStringLiteral("WithRecord"), 0);
    query.insert(QStringLiteral("Engine"), 0);
    query.insert(QStringLiteral("count"), 0);
    sendRequest(kSnapSearchPath, QJsonObject{{"data", query}});
}
