#include "KvDeviceUpgradeDialogs.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDeviceUpdateWidget.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"

namespace {
constexpr int kTitleText = 552;
} // namespace

void KvDeviceUpgradeDialogs::install()
{
    static KvDeviceUpgradeDialogs dialogs;
    kvdeviceops::setDialogs(&dialogs);
}

int KvDeviceUpgradeDialogs::runUpgradeDialog(DeviceIteminfo *device, const KvUpgradeDialogContent &content)
{
    auto *widget = new KvDeviceUpdateWidget(content.ftpFile);
    if (content.infoOnly)
        widget->SetInfo(content.info);
    else
        widget->SetLabel(content.model, content.current, content.newVersion, content.message);
    if (device) {
        if (content.connectConfirm)
            QObject::connect(widget, &KvDeviceUpdateWidget::postUpgradeToDev, device, &DeviceIteminfo::upgradeDevice);
        if (content.connectStatusResp)
            QObject::connect(device, &DeviceIteminfo::updateProcessBar, widget,
                             &KvDeviceUpdateWidget::upgradeStatusResp);
        if (content.connectApiFtpStatus) {
            QObject::connect(device, &DeviceIteminfo::sendftpUpgradeInfo, widget,
                             &KvDeviceUpdateWidget::upgradeApiFtpStatusRes);
            QObject::connect(widget, SIGNAL(StopGetPercent()), device, SLOT(stopftpTimer()));
        }
        QObject::connect(device, &DeviceIteminfo::upgradeOnline, widget, &KvDeviceUpdateWidget::OnBtnOKClicked);
    }
    // Over the main window, as every dialog of the device pages.
    Dialog_Base dialog(widget, LoadStringFromID(kTitleText), qobject_cast<QWidget *>(Model_ServiceLocator::mainWnd()),
                       true, 0);
    return kvwidgets::runDialog(&dialog);
}
