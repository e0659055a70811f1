// The device objects' AI request objects: one per device, the shared one of
// the registry, the routing of HTTP replies and of the HTTP alarm push.
#include "KvAppDeviceHooks.h"

#include "DevMsgDistributor.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvAppSettings.h"
#include "KvLog.h"
#include "KvExportFacePicDlg.h"
#include "KvFaceAlarmReport.h"
#include "KvPersonManagementModel.h"
#include "KvPicExportDlg.h"
#include "PreViewFaceList.h"
#include "KvWindBase.h"
#include "TitleBar.h"
#include "KvRepeatSelSnapedFacePicDialog.h"
#include "Model_ServiceLocator.h"

namespace {

FaceOperateObj *shared() { return Model_ServiceLocator::getFaceOperateObj(); }

} // namespace

void KvAppDeviceHooks::installFaceServices()
{
    kvfaceops::installServices();
    // The picture strips pick snapped faces with the snapped-face dialog.
    KvRepeatSelSnapedFacePicDialog::installAsStripPicker();
    // The picture playback page saves pictures with the snapshot export dialog.
    KvPicExportDlg::setRunner(&KvExportFacePicDlg::runForPictures);
    // The live view's face alarm panel follows the main window's title bar.
    KvFaceAlarmReport::Hooks &report = KvFaceAlarmReport::hooks();
    report.isMainWindow = [](QWidget *top) { return qobject_cast<KvWindBase *>(top) != nullptr; };
    report.bindTitleBar = [](KvFaceAlarmReport *panel, QWidget *top, bool bind) {
        auto *window = qobject_cast<KvWindBase *>(top);
        TitleBar *bar = window ? window->titleBar() : nullptr;
        if (!bar)
            return;
        if (!bind) {
            QObject::disconnect(bar, &TitleBar::showMinRequest, panel, &KvFaceAlarmReport::WinBaseMinRequestSlot);
            QObject::disconnect(bar, &TitleBar::showMaxRequest, panel, &KvFaceAlarmReport::WinBaseMaxRequestSlot);
            return;
        }
        QObject::connect(bar, &TitleBar::showMinRequest, panel, &KvFaceAlarmReport::WinBaseMinRequestSlot,
                         Qt::UniqueConnection);
        QObject::connect(bar, &TitleBar::showMaxRequest, panel, &KvFaceAlarmReport::WinBaseMaxRequestSlot,
                         Qt::UniqueConnection);
    };
    // Its list is the live snapshot column.
    report.makeList = [](QWidget *parent) -> QWidget * { return new PreViewFaceList(parent); };
    FaceOperateObj::Env &env = FaceOperateObj::env();
    env.logEntry = [](int type, kvChannelData *channel, const QDateTime &time) {
        KvLog *log = KvLog::instance();
        return log ? log->chAlarm(type, channel, time) : KvAlarmLogEntry();
    };
    env.linkageEdition = [] {
        const KvAppSettings *settings = Model_ServiceLocator::getSettings();
        return settings && settings->isFaceAlarmLinkageEdition;
    };
    env.linkage = [](DeviceIteminfo *device, int channel, const QJsonObject &record, int type) {
        if (auto *distributor = dynamic_cast<DevMsgDistributor *>(Model_ServiceLocator::getMsgDistributor()))
            distributor->insertFRLPRAlarmData(device, channel, record, type);
    };
    // The person list names a face's group from its device's group map.
    KvPersonManagementModel::setGroupNameSource([](DeviceIteminfo *device, int groupId) {
        return device ? device->m_faceGroups.value(groupId).value(QStringLiteral("Name")).toString() : QString();
    });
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
