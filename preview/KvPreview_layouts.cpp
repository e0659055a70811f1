// The live view page's manual alarm outputs and device information panel:
// the tool bar buttons and the device tree's actions for them.
#include "KvPreview.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDeviceHooks.h"
#include "KvDialogRunner.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "Model_MsgHelper.h"
#include "PreviewTree.h"
#include "httpObj.h"
#include "kvCustomTreeWidget.h"
#include "kvDevBaseInfoWidget.h"
#include "kvmanualAlarmWidget.h"
#include "kvpopupwidget.h"

namespace {
constexpr int kPanelMsgMs = 3000;
constexpr int kMediaProtocol = 2;
constexpr int kPanelTextOffline = 1720;
constexpr int kTextMediaManual = 2514;
constexpr int kTextNoManual = 1874;
constexpr int kTextReadFailed = 1872;
constexpr int kTextManualTitle = 1870;
constexpr int kPanelTextNoDevice = 474;
constexpr int kTextMediaInfo = 3304;
} // namespace

void KvPreview::connectDevicePanels()
{
    connect(button(QStringLiteral("m_pBtnManual")), &QPushButton::clicked, this, [this] { onBtnManualAlarmClicked(); });
    connect(button(QStringLiteral("m_pBtnDevInfo")), &QPushButton::clicked, this, [this] { onBtnDevInfoClicked(); });
    connect(this, &KvPreview::deviceActionRequest, this, [this](int kind, DeviceIteminfo *device) {
        if (kind == PreviewTree::DevTalk)
            openDevTalkForDev(device);
        else if (kind == PreviewTree::MobileDev)
            devUSBControl(device);
        else if (kind == PreviewTree::ManualAlarm)
            onBtnManualAlarmClicked(device);
        else if (kind == PreviewTree::DevInfo)
            onBtnDevInfoClicked(device);
        else if (kind == PreviewTree::RemoteConfig && device && DeviceIteminfo::hooks())
            DeviceIteminfo::hooks()->openRemoteConfig(device); // the device's own settings window
        else if (kind == PreviewTree::AiSetup && device && DeviceIteminfo::hooks())
            DeviceIteminfo::hooks()->openWindow(device, KvDeviceHooks::AiSetupWindow);
        else if (kind == PreviewTree::AiAlarm && device && DeviceIteminfo::hooks())
            DeviceIteminfo::hooks()->openWindow(device, KvDeviceHooks::AiAlarmWindow);
        else if (kind == PreviewTree::SerialCommands && device && DeviceIteminfo::hooks())
            DeviceIteminfo::hooks()->openWindow(device, KvDeviceHooks::SerialCommandWindow);
    });
}

DeviceIteminfo *KvPreview::panelDevice(DeviceIteminfo *device) const
{
    if (device)
        return device;
    if (deviceLogin())
        return KvPreviewEnv::loginDevice();
    return m_pDevTree ? m_pDevTree->getCurSelDevItem() : nullptr;
}

void KvPreview::onBtnManualAlarmClicked(DeviceIteminfo *device)
{
    device = panelDevice(device);
    if (!device)
        return;
    if (!device->isOnlineDev())
        Msg()->setMsg(LoadStringFromID(kPanelTextOffline), kPanelMsgMs);
    else if (device->m_realProtocol == kMediaProtocol)
        Msg()->setMsg(LoadStringFromID(kTextMediaManual), kPanelMsgMs);
    else if (device->m_supportManualAlarm)
        getManualAlarm(device);
    else
        Msg()->setMsg(LoadStringFromID(kTextNoManual), kPanelMsgMs);
}

void KvPreview::getManualAlarm(DeviceIteminfo *device)
{
    disconnect(device, &DeviceIteminfo::GetHttpObjSigPreviewManualAlarm, this, &KvPreview::analysePreviewManualinfo);
    connect(device, &DeviceIteminfo::GetHttpObjSigPreviewManualAlarm, this, &KvPreview::analysePreviewManualinfo,
            Qt::UniqueConnection);
    if (device->m_httpObj)
        device->m_httpObj->postAPI(QStringLiteral("/API/PreviewChannel/ManualAlarm/Get"),
                                   QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}},
                                   kvmanualAlarmWidget::kReadType, kvmanualAlarmWidget::kTimeoutSec);
}

void KvPreview::analysePreviewManualinfo(int, QJsonObject reply, int status)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (!device)
        return;
    disconnect(device, &DeviceIteminfo::GetHttpObjSigPreviewManualAlarm, this, &KvPreview::analysePreviewManualinfo);
    if (status != 0 || reply.value(QStringLiteral("result")).toString() != QLatin1String("success") ||
        reply.value(QStringLiteral("data")).toObject().isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kTextReadFailed), kPanelMsgMs);
        return;
    }
    auto *content = new kvmanualAlarmWidget(nullptr);
    content->SetManualInfo(device, reply);
    auto *dialog = new Dialog_Base(content, LoadStringFromID(kTextManualTitle), this, true, 0);
    dialog->activateWindow();
    dialog->raise();
    kvwidgets::runDialog(dialog);
    delete dialog;
}

void KvPreview::onBtnDevInfoClicked(DeviceIteminfo *device)
{
    device = panelDevice(device);
    if (!device) {
        Msg()->setMsg(LoadStringFromID(kPanelTextNoDevice), kPanelMsgMs);
        return;
    }
    if (device->m_realProtocol == kMediaProtocol) {
        Msg()->setMsg(LoadStringFromID(kTextMediaInfo), kPanelMsgMs);
        return;
    }
    if (!m_pDevInfoPanel) {
        m_pDevInfo = new kvDevBaseInfoWidget(device, nullptr);
        m_pDevInfoPanel = new kvpopupdialog(m_pDevInfo, this);
        m_pDevInfoPanel->setFixedSize(size());
        connect(m_pDevInfoPanel, &kvpopupdialog::hideSig, this, [this] { SetAllPreviewVisible(true); },
                Qt::UniqueConnection);
    } else {
        m_pDevInfo->SetCurDevice(device);
    }
    m_pDevInfoPanel->setPopAnimation();
    // The native video views would cover the panel.
    SetAllPreviewVisible(false);
}
