// The group map exchange of the group view: the map of the selected group is
// read from the recorder into the map record and sent back from it.
#include "kvSceneGroupChannel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvXPComboBox.h"
#include "kvAISceneEnv.h"
#include "kvSceneGroupEmap.h"
#include "kvSceneSingleEmap.h"

#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <cmath>
#include <limits>

namespace {
const char kMapGetPath[] = "/API/AI/Scenario/CC/MapConfig/Get";
const char kMapSetPath[] = "/API/AI/Scenario/CC/MapConfig/Set";
} // namespace

// A position is read whole, with its fraction cut off rather than read as 0:
// an update sends positions scaled by the frame's factor, often fractional,
// and reading those back as 0 would move every such camera to the map's
// corner and save it there at the next update.
int kvSceneGroupChannel::mapNumber(const QJsonValue &value)
{
    const double v = value.toDouble(0);
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<int>::max()))
        return 0;
    return int(v);
}

void kvSceneGroupChannel::getCCGroupEmap()
{
    m_Emap->ClearData();
    m_GroupEMap->InitEmapWidget(m_Emap, false);
    if (m_pComGroup->count() == 0)
        return;
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("GroupId"), int(currentGroupId())}}}};
    if (post(QString::fromLatin1(kMapGetPath), body, kMapGetMsgType))
        kvaiscene::startBusy(this, kBusySeconds);
}

void kvSceneGroupChannel::analyseGroupEmapCCScenario(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_Emap->m_mapImage = QByteArray::fromBase64(data.value(QStringLiteral("MapImage")).toString().toLatin1());
    // The reference frame goes back to the recorder in every update as the
    // recorder sent it.
    m_Emap->m_dRefWidth = mapNumber(data.value(QStringLiteral("RefWidth")));
    m_Emap->m_dRefHeight = mapNumber(data.value(QStringLiteral("RefHeight")));
    // Without a reference frame the positions are drawn in the picture's own
    // pixels: zero factors would place every camera at the corner and send
    // each one back at 0, losing where the recorder keeps it.
    double frameWidth = m_Emap->m_dRefWidth;
    double frameHeight = m_Emap->m_dRefHeight;
    if (frameWidth <= 0 || frameHeight <= 0) {
        const QImage picture = QImage::fromData(m_Emap->m_mapImage);
        const QSize frame = picture.isNull() ? QSize(int(m_Emap->m_dBaseWidth), int(m_Emap->m_dBaseHeight))
                                             : picture.size();
        if (frameWidth <= 0)
            frameWidth = frame.width();
        if (frameHeight <= 0)
            frameHeight = frame.height();
    }
    m_Emap->m_dScaleX = frameWidth / m_Emap->m_dBaseWidth;
    m_Emap->m_dScaleY = frameHeight / m_Emap->m_dBaseHeight;
    for (const QJsonValue &v : data.value(QStringLiteral("CamPos")).toArray()) {
        const QJsonObject o = v.toObject();
        const int chn = o.value(QStringLiteral("ChnId")).toInt();
        const auto counts = m_groupChannelNumbers.constFind(quint64(chn));
        if (counts == m_groupChannelNumbers.cend())
            continue;
        auto *camera = new kvEditSceneObject(m_Emap);
        camera->chnId = chn;
        camera->xPos = mapNumber(o.value(QStringLiteral("XPos"))) / m_Emap->m_dScaleX;
        camera->yPos = mapNumber(o.value(QStringLiteral("YPos"))) / m_Emap->m_dScaleY;
        camera->channelName = LoadStringFromID(1051) + QString::number(chn + 1);
        camera->enterCnt = counts->enter;
        camera->exitCnt = counts->exit;
        m_Emap->m_listObjects.append(camera);
    }
    m_GroupEMap->InitEmapWidget(m_Emap, true);
}

QJsonObject kvSceneGroupChannel::mapSetBody(const kvSceneSingleEmap &map, int groupId)
{
    QJsonArray cameras;
    for (const kvEditSceneObject *camera : map.m_listObjects)
        cameras.append(QJsonObject{{QStringLiteral("ChnId"), camera->chnId},
                                   {QStringLiteral("XPos"), std::trunc(camera->xPos) * map.m_dScaleX},
                                   {QStringLiteral("YPos"), std::trunc(camera->yPos) * map.m_dScaleY}});
    QJsonObject data{{QStringLiteral("GroupId"), groupId},
                     {QStringLiteral("CamPos"), cameras},
                     {QStringLiteral("RefWidth"), int(map.m_dRefWidth)},
                     {QStringLiteral("RefHeight"), int(map.m_dRefHeight)}};
    if (map.m_bImageChanged)
        data.insert(QStringLiteral("MapImage"), QString::fromLatin1(map.m_mapImage));
    return QJsonObject{{QStringLiteral("data"), data}};
}

void kvSceneGroupChannel::SetCCGroupEmap()
{
    if (m_pComGroup->count() == 0)
        return;
    if (post(QString::fromLatin1(kMapSetPath), mapSetBody(*m_Emap, int(currentGroupId())), kMapSetMsgType))
        kvaiscene::startBusy(this, kBusySeconds);
}

