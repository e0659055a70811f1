#pragma once
// Face tracking on a map reaching the devices through their own AI request
// objects: requests go out by the device's road, tracking replies and
// failures of the device's FaceOperateObj and its month answers come back
// naming the device.
#include "KvEmapFaceLink.h"

#include <QSet>

class FaceOperateEmapLink final : public KvEmapFaceLink
{
    Q_OBJECT
public:
    static constexpr int kMonthMessage = 274;
    static constexpr int kTimeoutSec = 20;

    using KvEmapFaceLink::KvEmapFaceLink;

    bool hasFaceOperate(DeviceIteminfo *device) const override;
    bool send(DeviceIteminfo *device, const QString &path, const QJsonObject &body) override;
    bool searchMonth(DeviceIteminfo *device, const QJsonObject &body, quint64 request) override;
    // The statics of FaceOperateObj that the other face pages read.
    void setSearchTypes(int searchType, int engineType) override;
    int searchType() const override;
    int engineType() const override;

private:
    // Connects the replies of the device's AI object once; false without one.
    bool listen(DeviceIteminfo *device);
    QSet<QObject *> m_listened;
    QSet<DeviceIteminfo *> m_months;
};
