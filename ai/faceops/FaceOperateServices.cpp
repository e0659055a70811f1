// The real AI request objects behind the interfaces of the lower layers.
#include "FaceOperateServices.h"

#include "FaceOperateEmapLink.h"
#include "FaceOperateObj.h"
#include "KvDeviceOpsServices.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"

namespace {

FaceOperateObj *shared() { return Model_ServiceLocator::getFaceOperateObj(); }

class DeviceFaceRouting final : public KvDeviceFaceOps {
public:
    void analyseMsgid(const QJsonObject &reply, DeviceIteminfo *device, int status, bool flag, int command,
                      bool deviceOwn) override
    {
        if (FaceOperateObj *face = deviceOwn ? deviceFaceOperate(device) : shared())
            face->analyseMsgid(reply, device, status, flag, command);
    }
    void analyseSwitch(const QJsonObject &reply, DeviceIteminfo *device, int status, int command) override
    {
        if (FaceOperateObj *face = shared())
            face->analyseSwitch(reply, device, status, command);
    }
};

class FaceReportIntake final : public KvFaceReportSink {
public:
    void showScenePicture(DeviceIteminfo *device, int kind, const QJsonObject &report) override
    {
        if (FaceOperateObj *own = deviceFaceOperate(device))
            emit own->AISceneShowPic(kind, report);
    }
    void parseFaceAlarm(int kind, const QJsonArray &items, DeviceIteminfo *device) override
    {
        if (FaceOperateObj *face = shared())
            face->ParseNewFaceAlarmDatav1(kind, items, device);
    }
};

} // namespace

void kvfaceops::installServices()
{
    static DeviceFaceRouting faceOps;
    static FaceReportIntake reports;
    static FaceOperateEmapLink emapLink;
    kvdeviceops::setFaceOps(&faceOps);
    Model_ServiceLocator::setFaceReportSink(&reports);
    KvEmapFaceLink::install(&emapLink);
    Model_ServiceLocator::setFaceOperateMaker([](QObject *parent) {
        auto *face = new FaceOperateObj(parent);
        return Model_ServiceLocator::FaceOperateParts{face, face};
    });
}
