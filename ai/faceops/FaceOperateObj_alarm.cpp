// The face, object and plate alarm intake of the shared instance: group
// switches, channel alarm configuration, the bounded live queue fed one record
// per tick, and the alarm log written in batches.
#include "FaceOperateObj.h"

#include "DeviceIteminfo.h"
#include "KvChannelAlarmConfig.h"
#include "kvChannelData.h"

#include <QJsonDocument>

int FaceOperateObj::objectAlarmType(int type)
{
    static const int table[] = {0, 31, 32, 25, 26, 28, 29, 33, 27, 30, 0, 49, 50, 51, 52, 53, 54, 55, 56, 57};
    if (type < 1 || type > 19)
        return 0;
    return table[type];
}

void FaceOperateObj::ParseFaceAlarmData(const char *message, const QString &header, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    const QJsonObject head = QJsonDocument::fromJson(header.toLatin1()).object();
    const QJsonValue reportType = head.value(QStringLiteral("report type"));
    if (reportType.isNull() || reportType.isUndefined())
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(message ? message : ""), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonObject msg = doc.object();
    auto present = [&msg](const char *key) {
        const QJsonValue v = msg.value(QLatin1String(key));
        return !v.isNull() && !v.isUndefined();
    };
    FaceOperateObj *own = deviceFaceOperate(dev);
    if (present("FaceInfo")) {
        if (own)
            emit own->AISceneShowPic(1, msg);
        ParseNewFaceAlarmDatav1(1, msg.value(QStringLiteral("FaceInfo")).toArray(), dev);
    }
    if (present("SnapedObjInfo")) {
        if (own)
            emit own->AISceneShowPic(0, msg);
        ParseNewFaceAlarmDatav1(0, msg.value(QStringLiteral("SnapedObjInfo")).toArray(), dev);
    }
    if (present("PlateInfo"))
        ParseNewFaceAlarmDatav1(7, msg.value(QStringLiteral("PlateInfo")).toArray(), dev);
}

void FaceOperateObj::ParseNewFaceAlarmDatav1(int kind, const QJsonArray &records, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    const Env &e = env();
    FaceOperateObj *own = deviceFaceOperate(dev);
    const QString arrayName = kind == 1   ? QStringLiteral("FaceInfo")
                              : kind == 7 ? QStringLiteral("PlateInfo")
                                          : QStringLiteral("SnapedObjInfo");
    for (const QJsonValue &element : records) {
        QJsonObject record = element.toObject();
        int alarmType = 0;
        if (kind == 1 || kind == 7) {
            if (kind == 1 && own)
                emit own->UpdataAttendancePic(record);
            const auto group = qulonglong(record.value(QStringLiteral("GrpId")).toVariant().toLongLong());
            const QMap<qulonglong, bool> &switches = kind == 1 ? dev->m_faceAlarm : dev->m_lpAlarm;
            if (switches.contains(group) && !switches.value(group))
                continue;
            alarmType = kind == 1 ? kFaceAlarmType : kPlateAlarmType;
        } else {
            alarmType = objectAlarmType(record.value(QStringLiteral("Type")).toInt());
        }
        const int channel = record.value(QStringLiteral("Chn")).toInt();
        if (alarmType != 0) {
            kvChannelData *node = e.channelNode(dev->deviceId(), channel);
            const KvChannelAlarmConfig *config = node ? e.alarmConfig(node->getID()) : nullptr;
            if (config) {
                const QDateTime now = e.now();
                if (!config->TriggerCapture.test(alarmType) || !e.armed(config, alarmType, now))
                    continue;
                m_vecAlarmLogSql.append(e.logEntry(alarmType, node, now));
            }
        }
        record.insert(QStringLiteral("devId"), QString::number(dev->deviceId()));
        record.insert(QStringLiteral("alarmType"), arrayName);
        record.insert(QStringLiteral("DeviceName"), dev->m_name);
        record.remove(QStringLiteral("Image3"));
        while (m_lstFaceAlarmShow.size() >= kAlarmQueueLimit)
            m_lstFaceAlarmShow.removeFirst();
        m_lstFaceAlarmShow.append(record);
        if ((kind == 1 || kind == 7) && e.linkageEdition())
            e.linkage(dev, channel, record, kind == 1 ? kFaceAlarmType : kPlateAlarmType);
    }
}

void FaceOperateObj::onFacePicShow()
{
    if (m_lstFaceAlarmShow.isEmpty())
        return;
    emit previewFaceAlarm(m_lstFaceAlarmShow.takeFirst());
}

void FaceOperateObj::PauseFaceTimer()
{
    if (m_timerFacePic.isActive())
        m_timerFacePic.stop();
}

void FaceOperateObj::RestartFaceTimer()
{
    if (!m_timerFacePic.isActive())
        m_timerFacePic.start();
}

void FaceOperateObj::addAIAlarmLog()
{
    QVector<KvAlarmLogEntry> rows;
    rows.swap(m_vecAlarmLogSql);
    if (!rows.isEmpty())
        env().writeLog(rows);
}
