// The real face link of map tracking over the devices' AI request objects.
#include "FaceOperateEmapLink.h"

#include "FaceOperateObj.h"
#include "httpObj.h"

#include <QPointer>

bool FaceOperateEmapLink::hasFaceOperate(DeviceIteminfo *device) const
{
    return device && deviceFaceOperate(device);
}

bool FaceOperateEmapLink::listen(DeviceIteminfo *device)
{
    FaceOperateObj *face = device ? deviceFaceOperate(device) : nullptr;
    if (!face)
        return false;
    if (m_listened.contains(face))
        return true;
    m_listened.insert(face);
    // The device's own object lives and dies with the device.
    QPointer<DeviceIteminfo> guard(device);
    connect(face, &QObject::destroyed, this, [this, face] { m_listened.remove(face); });
    connect(face, &FaceOperateObj::EmapTracking_Rsp, this, [this, guard](const QJsonObject &reply) {
        if (guard)
            emit trackingReply(guard.data(), reply);
    });
    connect(face, &FaceOperateObj::Req_Failed, this, [this, guard](int type) {
        if (guard)
            emit requestFailed(guard.data(), type);
    });
    return true;
}

bool FaceOperateEmapLink::send(DeviceIteminfo *device, const QString &path, const QJsonObject &body)
{
    if (!listen(device))
        return false;
    return FaceOperateObj::sendRequest(device, body, path, kTrackingMessage, kTimeoutSec);
}

bool FaceOperateEmapLink::searchMonth(DeviceIteminfo *device, const QJsonObject &body, quint64 request)
{
    // The month search always goes over HTTP, also for a device on the media road.
    if (!device || !device->m_httpObj)
        return false;
    if (!m_months.contains(device)) {
        m_months.insert(device);
        connect(device, &QObject::destroyed, this, [this, device] { m_months.remove(device); });
        connect(device, &DeviceIteminfo::EmapTrackMonthSearchReq, this,
                [this, device](int, const QJsonObject &reply, int status, qlonglong request) {
                    emit monthReply(device, reply, status, quint64(request));
                });
    }
    device->m_httpObj->postAPIwithParam(QStringLiteral("/API/Playback/SearchMonth/Get"), body, kMonthMessage,
                                        qlonglong(request), kTimeoutSec, -1);
    return true;
}

void FaceOperateEmapLink::setSearchTypes(int searchType, int engineType)
{
    FaceOperateObj::s_SearchType = searchType;
    FaceOperateObj::s_EngineType = engineType;
}

int FaceOperateEmapLink::searchType() const { return FaceOperateObj::s_SearchType; }

int FaceOperateEmapLink::engineType() const { return FaceOperateObj::s_EngineType; }
