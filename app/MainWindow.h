#pragma once
#include "KvShellRules.h"
#include "KvWindBase.h"

#include <QBuffer>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <functional>

class DeviceIteminfo;
class kvChannelData;
class Dialog_Base;
class KvDockWidget;
class KvHomepage;
class Widget_Alarm_Event;
class QTimer;
class Widget_StatusBar;

// One row of the page table: what openSubWindow opens for a page number.
struct KvPageEntry {
    QString key;
    QString icon;
    int titleId = 0;
};

// The client's main window: the window base that opens every feature page
// by number, keeps the home page as its first tab and hosts the alarm area.
class MainWindow : public KvWindBase {
    Q_OBJECT
public:
    static constexpr int kPageCount = 23;
    static constexpr int kP2pStatusEvent = 1051;
    static constexpr int kStartupLoadedEvent = 1039;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static KvPageEntry pageEntry(int kind);
    static void openPage(QWidget *page, const QString &key, const QString &icon, const QString &iconOn,
                         const QString &title);
    QObject *isPageExist(const QString &key);
    static void openVideo(const QString &path);
    Widget_Alarm_Event *alarmEventCentre() const { return m_alarmEvents; }
    static void OpenLocalPlayer(const QString &path);
    void createfiledialog();
    QBuffer *getImage(int which);
    bool getServiceState() const;
    void setServiceState(bool on) { m_serviceState = on; }

    // Start-up wait behind the splash screen.
    void WaitForSplashsreen();
    void onShowctrl();
    // The start choice of adding devices (Tolva edition without devices).
    void showStartWizard();
    void showMaxReq();

    static void addordeletetopwidget(QWidget *w, bool add);
    static QList<QWidget *> watchedDialogs() { return m_TopWidgetList; }
    static bool dialogWatchRunning();

    void saveWindowsStatus();
    void restoreWindowsStatus();
    bool rebootVMSSlot();

    static void InitHotKeyBindValue(QMap<int, int> &map);
    static void SwitchFunc(int function);

    KvHomepage *homePage() const { return m_homePage; }
    KvDockWidget *alarmDock() const { return m_alarmDock; }
    bool isLockedState() const { return m_locked; }
    // Live windows for the overload guard; installed by the live view.
    void setLiveWindowSource(std::function<QList<kvshell::LiveWindowState>()> source,
                             std::function<void(const QList<int> &)> stop);
    // Names of the workers still busy at close; installed by their owners.
    void setCloseBusyProbe(std::function<QStringList()> probe) { m_busyProbe = std::move(probe); }
    bool closeAllowed() const { return m_closeAllowed; }
    // True once the closing sequence has closed the windows (its final close).
    bool hasClosed() const { return m_closed; }

    static bool s_bOpenPreview;
    // The client starts again after this run (logout, restart).
    static bool s_simpleLogout;

signals:
    void HideIoAlarm();
    void HidePirAlarm();
    void resizeBtnsReq(int);
    void WebPageSizeChange(int, int);

public slots:
    void openSubWindow(int kind, bool reuse);
    void openSubWindow(int kind) { openSubWindow(kind, true); }
    void OnStopWait();
    void closeWindowRespone(bool restart);
    void closeWindowRespone() { closeWindowRespone(false); }
    // Restart handlers: after a password change (accounts page) and after a
    // database import (system configuration page).
    void rebootDueChangePwd();
    void rebootVMS();
    void btnAlarmClicked() {}
    void setAlarmPos();
    void quitMain();
    void setAlarmEventSlot(bool on);
    void btnHideClicked(bool hide);
    void btnMaxClicked();
    void btnRestoreClicked();
    void btnClearClicked();
    void btnAlarmSoundClicked(bool on);
    void LockResponse();
    void UnlockResponse();
    void btnAlarmPopupClicked(bool on);
    void quickOpenAISearch(DeviceIteminfo *device);
    void quickOpenAIConfig(DeviceIteminfo *device);
    void OpenAlarmConfigPage();
    // Direct device login: the device's changed channel names reach the live page's channel list.
    void SetListViewChannelName(QList<kvChannelData *> channels);
    void resourceManagementSlot(int cpu, int gpu);
    static void DetectWidget();
    void diskFullMessage(const QString &disk);
    // The notice of recordings recovered at start-up, once the window shows.
    void showRecoveredNotice();
    void selPage(QWidget *page, int index) override;
    void InitWindows() override;
    void CreateWidget() override;
    void openRemoteSettingPage();
    void CreateConnection() override;
    void CreateLayout() override;
    void SetStyle() override {}
    void translateLanguage(bool) override {}

protected:
    void customEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void timeout();
    void finalClose();

private:
    void showPage(QWidget *page);
    QWidget *createPage(int kind);
    // Top right under the title bar.
    void placeUrgentAlarm();
    // Direct device login: the event centre hides the alarm groups the device lacks.
    void hideUnsupportedAlarmGroups();
    void quickOpen(int kind, bool allowed, int refusedText);
    // The overload guard stops nothing while the live view shows one window.
    bool liveViewShowsOneWindow();

    KvHomepage *m_homePage = nullptr;
    KvDockWidget *m_alarmDock = nullptr;
    Widget_Alarm_Event *m_alarmEvents = nullptr;
    Widget_StatusBar *m_alarmBar = nullptr;
    bool m_serviceState = false;
    // The start-up repair of cut-off record files (account login only).
    class repairRecFile *m_repair = nullptr;
    bool m_widgetsCreated = false;
    bool m_locked = false;
    QMap<int, QString> m_pageKeys;
    QBuffer m_loadingPicture;
    QBuffer m_normalPicture;
    bool m_closeAllowed = true;
    bool m_closed = false;
    QString m_lastP2pStatus;
    QDateTime m_lastDiskFull;
    QString m_recoveredNotice;
    QString m_recoveredTitle;
    int m_webWidth = 0;
    int m_webHeight = 0;
    QPointer<QWidget> m_aiScene;
    QTimer *m_aiSceneTimer = nullptr;
    kvshell::OverloadGuard m_overload;
    std::function<QList<kvshell::LiveWindowState>()> m_liveWindows;
    std::function<void(const QList<int> &)> m_stopLiveWindow;
    std::function<QStringList()> m_busyProbe;

    static QList<QWidget *> m_TopWidgetList;
    static QTimer *m_RaiseMacWidgetTimer;
    static Dialog_Base *m_LocalVideoPlay;
};
