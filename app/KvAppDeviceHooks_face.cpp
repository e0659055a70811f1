// The device objects' AI request objects: one per device, the shared one of
// the registry, the routing of HTTP replies and of the HTTP alarm push.
#include "KvAppDeviceHooks.h"

#include "DevMsgDistributor.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvLog.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"

namespace {

FaceOperateObj *shared() { return Model_ServiceLocator::getFaceOperateObj(); }

class AppFaceOps final : public KvDeviceFaceOps {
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

class AppFaceReports final : public KvFaceReportSink {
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

void KvAppDeviceHooks::installFaceServices()
{
    static AppFaceOps faceOps;
    static AppFaceReports reports;
    kvdeviceops::setFaceOps(&faceOps);
    Model_ServiceLocator::setFaceReportSink(&reports);
    Model_ServiceLocator::setFaceOperateMaker([](QObject *parent) {
        auto *face = new FaceOperateObj(parent);
        return Model_ServiceLocator::FaceOperateParts{face, face};
    });
    FaceOperateObj::Env &env = FaceOperateObj::env();
    env.logEntry = [](int type, kvChannelData *channel, const QDateTime &time) {
        KvLog *log = KvLog::instance();
        return log ? log->chAlarm(type, channel, time) : KvAlarmLogEntry();
    };
    env.linkage = [](DeviceIteminfo *device, int channel, const QJsonObject &record, int type) {
        if (auto *distributor = dynamic_cast<DevMsgDistributor *>(Model_ServiceLocator::getMsgDistributor()))
            distributor->insertFRLPRAlarmData(device, channel, record, type);
    };
}

QObject *KvAppDeviceHooks::createFaceOperate(DeviceIteminfo *device) { return new FaceOperateObj(device); }

QObject *KvAppDeviceHooks::sharedFaceOperate(DeviceIteminfo *) { return shared(); }

void KvAppDeviceHooks::getGroupInfo(DeviceIteminfo *device, const QString &msgId, int command)
{
    if (FaceOperateObj *face = shared())
        face->getGroupInfo(device, msgId, command);
}

void KvAppDeviceHooks::getLicensePlateGroup(DeviceIteminfo *device, const QString &msgId, int command)
{
    if (FaceOperateObj *face = shared())
        face->getLicensePlateGroup(device, msgId, command);
}

void KvAppDeviceHooks::parseFaceAlarmData(const char *data, const QString &name, DeviceIteminfo *device)
{
    if (FaceOperateObj *face = shared())
        face->ParseFaceAlarmData(data, name, device);
}
