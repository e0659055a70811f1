#include "KvRemoteConfig.h"
#include "KvHostText.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvEquipmentTable.h"
#include "KvLog.h"
#include "KvWindBase.h"
#include "KvWebClientDef.h"
#include "Model_ServiceLocator.h"
#include "kvWebPage.h"

#include <QLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
constexpr int kSpeakerTitleText = 2797;
constexpr int kSpeakerWidth = 870;
constexpr int kSpeakerHeight = 630;

struct State {
    KvRemoteConfig::WindowFactory factory;
    std::function<bool(DeviceIteminfo *)> mediaPortRepair;
    std::function<QWidget *(DeviceIteminfo *)> onvifOpener;
    std::function<void(DeviceIteminfo *)> switchOpener;
    std::function<bool(DeviceIteminfo *)> passwordCheck;
    std::function<void(DeviceIteminfo *)> saver;
    std::function<void(QWidget *, const QString &)> speakerRunner;
    QPointer<kvWebPage> webPage;
    QPointer<QWidget> onvifWindow;
    QPointer<QWidget> remoteSettingHost;
    QPointer<kvWebPage> remoteSettingPage;
};

State &state()
{
    static State s;
    return s;
}

void bringToFront(QWidget *w)
{
    w->activateWindow();
    w->showNormal();
    w->raise();
}

void storeDevice(DeviceIteminfo *device)
{
    if (state().saver) {
        state().saver(device);
        return;
    }
    KvEquipmentTable table;
    table.modifyDevice(*device);
}

void openSpeakerPage(DeviceIteminfo *device)
{
    const QString url = QStringLiteral("http://%1").arg(kvtext::url_host(device->m_address));
    auto *frame = new Dialog_Base(LoadStringFromID(kSpeakerTitleText), KvWindBase::s_mainwindow, true, 0);
    // Its own off-the-record profile: the speaker's session ends with the dialog.
    // The profile must outlive the page that browses in it, so it belongs to
    // no widget and goes after the dialog, once control is back in the loop.
    auto *view = new QWebEngineView;
    auto *profile = new QWebEngineProfile;
    view->setPage(new QWebEnginePage(profile, view));
    view->setFixedSize(kSpeakerWidth, kSpeakerHeight);
    frame->setContentWidget(view);
    frame->setWindowModality(Qt::ApplicationModal);
    if (state().speakerRunner) {
        state().speakerRunner(view, url);
    } else {
        view->load(QUrl(url));
        frame->show();
        frame->activateWindow();
        frame->raise();
        kvwidgets::runDialog(frame);
    }
    delete frame;
    profile->deleteLater();
}
} // namespace

void KvRemoteConfig::setWindowFactory(WindowFactory factory) { state().factory = std::move(factory); }
void KvRemoteConfig::setMediaPortRepair(std::function<bool(DeviceIteminfo *)> r) { state().mediaPortRepair = std::move(r); }
void KvRemoteConfig::setOnvifSettingsOpener(std::function<QWidget *(DeviceIteminfo *)> o)
{
    state().onvifOpener = std::move(o);
}
void KvRemoteConfig::setSwitchSettingsOpener(std::function<void(DeviceIteminfo *)> o)
{
    state().switchOpener = std::move(o);
}
void KvRemoteConfig::setPasswordCheck(std::function<bool(DeviceIteminfo *)> c) { state().passwordCheck = std::move(c); }
void KvRemoteConfig::setDeviceSaver(std::function<void(DeviceIteminfo *)> s) { state().saver = std::move(s); }
void KvRemoteConfig::setSpeakerPageRunner(std::function<void(QWidget *, const QString &)> r)
{
    state().speakerRunner = std::move(r);
}

kvWebPage *KvRemoteConfig::webPage() { return state().webPage; }

QWidget *KvRemoteConfig::onvifWindow() { return state().onvifWindow; }

void KvRemoteConfig::forgetOnvifWindow(QWidget *window)
{
    if (state().onvifWindow == window)
        state().onvifWindow = nullptr;
}

void KvRemoteConfig::saveDevice(DeviceIteminfo *device) { storeDevice(device); }

QString KvRemoteConfig::editionKey()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return QString();
    return s->fixedWebKeyEdition ? KvWebClientDef::fixedEditionKey() : s->company;
}

QString KvRemoteConfig::languageCode()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? s->languageCode : QString();
}

bool KvRemoteConfig::loginOverHttpFirst(DeviceIteminfo *device)
{
    // An HTTPS login through P2P cannot reach the web interface: log in over
    // HTTP and open the configuration again after that login.
    if (!device || device->m_loginPortType != kLoginPortHttps || !device->isP2pLogin())
        return false;
    device->m_loginPortType = kLoginPortHttp;
    // Asked for before the login starts: its answer opens the configuration.
    device->m_openRemoteSetting = true;
    device->ResetLoginCurDev(false, false, true);
    storeDevice(device);
    return true;
}

void KvRemoteConfig::open(DeviceIteminfo *device)
{
    if (!device)
        return;
    State &s = state();
    // A media-port login whose device offers its HTTP interface: its page repairs the login first.
    if (s.mediaPortRepair && s.mediaPortRepair(device))
        return;
    if (loginOverHttpFirst(device))
        return;
    if (KvLog *log = KvLog::instance())
        log->SetDeviceParameter(device);
    if (s.webPage) {
        bringToFront(s.webPage);
        return;
    }
    if (s.onvifWindow) {
        bringToFront(s.onvifWindow);
        return;
    }
    if (device->m_devType == kDevTypeSpeaker) {
        openSpeakerPage(device);
        return;
    }
    if (device->m_factoryType == kFactoryOnvif) {
        if (s.onvifOpener)
            s.onvifWindow = s.onvifOpener(device);
        return;
    }
    if (device->m_devType == kDevTypeSwitch) {
        if (s.switchOpener)
            s.switchOpener(device);
        return;
    }
    if (s.passwordCheck && !s.passwordCheck(device))
        return;
    kvWebPage *window = s.factory ? s.factory() : nullptr;
    if (!window)
        return;
    s.webPage = window;
    device->m_openRemoteSetting = false;
    QPointer<DeviceIteminfo> guarded(device);
    QObject::connect(window, &kvWebPage::webPageClose, window, [window](DeviceIteminfo *dev) {
        if (dev)
            dev->queryChName(true);
        window->deleteLater();
        if (state().webPage == window)
            state().webPage = nullptr;
    });
    window->setDev(device);
    window->startPage(0, editionKey(), languageCode(), -1);
    window->show();
}

void KvRemoteConfig::closeRemoteWin()
{
    State &s = state();
    delete s.webPage.data();
    s.webPage = nullptr;
    delete s.onvifWindow.data();
    s.onvifWindow = nullptr;
}

void KvRemoteConfig::setRemoteSettingHost(QWidget *host) { state().remoteSettingHost = host; }

kvWebPage *KvRemoteConfig::remoteSettingPage() { return state().remoteSettingPage; }

void KvRemoteConfig::startRemoteSettingPage(DeviceIteminfo *device, int clientType)
{
    State &s = state();
    if (!device || !s.remoteSettingHost)
        return;
    if (!s.remoteSettingPage) {
        auto *page = new kvWebPage(s.remoteSettingHost);
        page->setObjectName(QStringLiteral("Remote_Setting_web"));
        if (QLayout *layout = s.remoteSettingHost->layout())
            layout->addWidget(page);
        if (QObject *main = s.remoteSettingHost->window())
            QObject::connect(main, SIGNAL(WebPageSizeChange(int, int)), page, SLOT(SendChangeSize(int, int)));
        s.remoteSettingPage = page;
    }
    s.remoteSettingPage->setDev(device);
    s.remoteSettingPage->startPage(0, editionKey(), languageCode(), clientType);
}

void KvRemoteConfig::switchRemoteSettingStream(QWidget *page, bool stop)
{
    State &s = state();
    if (page && s.remoteSettingPage && page == s.remoteSettingHost)
        s.remoteSettingPage->startOrstopStream(stop);
}

void KvRemoteConfig::closeRemoteSettingPage()
{
    if (kvWebPage *page = state().remoteSettingPage)
        page->closeJsonHandle();
}
