#pragma once
// The remote configuration of a device, as the device table, the device tree
// and a device's next login open it: the device's web page window (one at a
// time, reused whatever device is asked for), an IP speaker's own web page,
// and the "Remote_Setting" page of a direct device login. Start-up installs
// how the web page window is made; the ONVIF settings window, the repair of
// a media-port login and the password question are seams their own pages
// fill in.
#include <QPointer>
#include <QString>

#include <functional>

class DeviceIteminfo;
class QWidget;
class kvWebPage;

class KvRemoteConfig {
public:
    static constexpr int kLoginPortHttp = 0;
    static constexpr int kLoginPortHttps = 1;
    static constexpr int kDevTypeSpeaker = 1000;
    static constexpr int kFactoryOnvif = 3;
    static constexpr int kDevTypeSwitch = 7;

    using WindowFactory = std::function<kvWebPage *()>;
    static void setWindowFactory(WindowFactory factory);

    // Seams, null until their pages install them:
    // a media-port login that announces the HTTP interface may be repaired
    // first (true: handled, nothing opens now);
    static void setMediaPortRepair(std::function<bool(DeviceIteminfo *)> repair);
    // the ONVIF cameras' settings window (returns it, or null);
    static void setOnvifSettingsOpener(std::function<QWidget *(DeviceIteminfo *)> opener);
    // the PoE switches' settings window (runs it modally);
    static void setSwitchSettingsOpener(std::function<void(DeviceIteminfo *)> opener);
    // the device password question for users other than "admin" (false: open nothing);
    static void setPasswordCheck(std::function<bool(DeviceIteminfo *)> check);
    // The repair of a media-port login (port dialog), the ONVIF settings
    // window and the password question of the client (start-up installs them).
    static void installPageSeams();
    // The ONVIF settings window is closing: a new request makes a new one.
    static void forgetOnvifWindow(QWidget *window);
    // Saves a changed device record through the installed saver.
    static void saveDevice(DeviceIteminfo *device);
    // saving a changed device record (by default the device table).
    static void setDeviceSaver(std::function<void(DeviceIteminfo *)> saver);
    // the IP speaker's page runs in a modal dialog (tests play the user).
    static void setSpeakerPageRunner(std::function<void(QWidget *page, const QString &url)> runner);

    // A device logged in over HTTPS through P2P is switched to HTTP, logged
    // in again and stored; its configuration opens after that login (true).
    // False: nothing to switch, the configuration may open now.
    static bool loginOverHttpFirst(DeviceIteminfo *device);
    // Opens the remote configuration of the device (account login).
    static void open(DeviceIteminfo *device);
    // The open web page window, or null.
    static kvWebPage *webPage();
    // The open ONVIF settings window, or null.
    static QWidget *onvifWindow();
    // Deletes the open windows at once (the main window closes).
    static void closeRemoteWin();

    // Direct device login: the main window's page "Remote_Setting". The
    // main window gives the page area; the browser in it is made when the
    // page is first started, so a client that never opens it never starts
    // the web engine.
    static void setRemoteSettingHost(QWidget *host);
    static kvWebPage *remoteSettingPage();
    static void startRemoteSettingPage(DeviceIteminfo *device, int clientType);
    // A window leaves the page (its live picture stops) or shows it again
    // (the picture of the last channel starts again).
    static void switchRemoteSettingStream(QWidget *page, bool stop);
    static void closeRemoteSettingPage();

    // The edition key and language the device pages are started with.
    static QString editionKey();
    static QString languageCode();
};
