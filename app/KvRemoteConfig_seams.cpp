// The parts of the remote configuration entry that show pages of their own:
// the repair of a media-port login whose device offers its HTTP interface,
// the ONVIF settings window and the device password question.
#include "KvRemoteConfig.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvEditionLook.h"
#include "KvUser.h"
#include "KvWindBase.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "kvCorrectionsPortWidget.h"
#include "kvRemoteParameterSetting.h"
#include "kvRemoteSwitchSetting.h"
#include "kvRemoteSwitchSettingLog.h"
#include "kvVerifyPassWord.h"


namespace {
constexpr int kLoginPortMedia = 2;
constexpr int kLoginPortAuto = 3;
constexpr int kTextPortTitle = 2611;
constexpr int kTextKeepMediaPort = 2939;
constexpr int kTextWrongPassword = 853;
constexpr int kSeamMessageMs = 3000;

int runFramed(Widget_DialogBase *content, const QString &title)
{
    Dialog_Base frame(content, title, KvWindBase::s_mainwindow, true, 0);
    frame.activateWindow();
    frame.raise();
    return kvwidgets::runDialog(&frame);
}

// True when handled: nothing opens now.
bool repairMediaPortLogin(DeviceIteminfo *device)
{
    if (device->m_loginPortType != kLoginPortMedia || !device->m_paramWrap ||
        !device->m_paramWrap->haveHttpApiVersion())
        return false;
    const bool goesOn = kvEditionFlags().quarn; // that edition opens the configuration anyway
    const int answer = runFramed(new Widget_ConfirmBox(LoadStringFromID(kTextKeepMediaPort)),
                                 LoadStringFromID(kTextPortTitle));
    if (answer == ResultConfirmed)
        return !goesOn;
    ushort port = device->m_port;
    ushort httpsPort = 0;
    const bool announced = device->m_paramWrap->hasHttpPort(httpsPort);
    if (announced)
        port = httpsPort;
    auto *content = new kvCorrectionsPortWidget(port, announced);
    // The frame deletes its content: the entered port is taken as it is accepted.
    quint16 entered = port;
    QObject::connect(content, &Widget_DialogBase::doneRequest, [&entered, content](ResultType r, QObject *) {
        if (r == ResultAccepted)
            entered = content->port;
    });
    if (runFramed(content, LoadStringFromID(kTextPortTitle)) != ResultAccepted)
        return !goesOn;
    device->m_checkSelPortType = true;
    device->m_loginPortType = kLoginPortAuto;
    device->m_port = entered;
    device->ResetLoginCurDev(false, false, true);
    KvRemoteConfig::saveDevice(device);
    return true;
}

QWidget *openOnvifSettings(DeviceIteminfo *device)
{
    auto *window = new kvRemoteParameterSetting(nullptr);
    QObject::connect(window, &kvRemoteParameterSetting::onvifParamClose, window,
                     [window] { KvRemoteConfig::forgetOnvifWindow(window); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setCurDevice(device);
    window->show();
    return window;
}

bool askDevicePassword(DeviceIteminfo *device)
{
    const KvUser *user = Model_ServiceLocator::getCurUser();
    if (user && user->name() == QLatin1String("admin"))
        return true;
    if (device->m_password.isEmpty())
        return false;
    auto *content = new kvVerifyPassWord(nullptr, 0);
    content->setPassword(device->m_password);
    bool confirmed = false;
    QObject::connect(content, &Widget_DialogBase::doneRequest, [&confirmed, content](ResultType, QObject *) {
        confirmed = content->m_bAccepted;
    });
    const int result = runFramed(content, QStringLiteral("Login"));
    if (confirmed)
        return true;
    if (result == ResultCancelled)
        return false;
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kTextWrongPassword), false, 0, false, kSeamMessageMs, true);
    return false;
}
} // namespace

void KvRemoteConfig::installPageSeams()
{
    setMediaPortRepair(&repairMediaPortLogin);
    setOnvifSettingsOpener(&openOnvifSettings);
    setSwitchSettingsOpener(
        [](DeviceIteminfo *device) { kvRemoteSwitchSetting::openDialog(device, KvWindBase::s_mainwindow); });
    setPasswordCheck(&askDevicePassword);
}
