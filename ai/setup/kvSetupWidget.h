#pragma once
// The AI setup window: the recorders that compute AI analyses themselves, a
// button per AI function the chosen recorder offers, the stack of function
// pages, the load/save/copy requests of every page over the recorder's HTTP
// interface, and a small live picture of the channel a page works on.

#include "KvCoalescedCall.h"
#include "kvSetupDeviceList.h"

#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>

class DeviceIteminfo;
class KvSessionWait;
class KvFaceDevBtn;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
struct PICTURE_RENDER_INFO;

// What the window needs of the program around it. The default reads the
// service locator; tests install their own devices, dialogs and messages.
struct kvSetupWidgetEnv {
    // Every configured device, in ascending device ID order.
    std::function<QList<DeviceIteminfo *>()> devices;
    // The device of an ID; null when there is none (any more).
    std::function<DeviceIteminfo *(quint64)> device;
    std::function<QIcon(quint64 groupId)> groupIcon;
    // A pop-up message (text, success style).
    std::function<void(const QString &, bool)> message;
    // The modal busy dialog: runs until stopWait or the seconds have passed;
    // returns at once while it already runs.
    std::function<void(QWidget *, int seconds)> startWait;
    std::function<void()> stopWait;
    // The copy dialog: items, source; fills the chosen source and targets.
    std::function<void(QWidget *parent, const QStringList &items, const QString &source, QString &chosen,
                       QStringList &targets)>
        chooseCopy;
    // The user-interface language number ("function-customize/LanguageCurrent").
    std::function<uint()> language;
    static kvSetupWidgetEnv fromServices();
    // The program's copy dialog (the default chooseCopy).
    static void copyDialog(QWidget *parent, const QStringList &items, const QString &source, QString &chosen,
                           QStringList &targets);
};

class kvSetupWidget : public QWidget {
    Q_OBJECT
public:
    enum Function { FD, PVD, PID, LCD, CC, HeatMap, CD, QD, LPD, RSD, Schedule, FunctionCount };
    static constexpr int kCodeChannelList = 74;
    static constexpr int kPictureGapMs = 201;
    static constexpr int kWaitSeconds = 90;
    static constexpr int kDefaultHttpTimeoutSec = 20;

    explicit kvSetupWidget(QWidget *parent = nullptr);
    kvSetupWidget(QWidget *parent, kvSetupWidgetEnv env);
    ~kvSetupWidget() override;

    // Request codes of a function (Range; Get is +1, Set +2).
    static int rangeCode(int function) { return 41 + 3 * function; }
    static QString requestPath(int code);
    // The body of a Range or Get request of a code.
    static QJsonObject queryBody(int code);
    // The message text of a failed Set reply.
    static QString analysisRes(const QJsonObject &reply);
    // Keeps in body's "data" / "channel_info" only the listed channels.
    static void filterNotOnlineChannels(QJsonObject &body, const QStringList &channels);
    // The live-picture channel index of a page's channel name; -1 when it
    // carries no digits.
    static int channelIndex(const QString &name, int analogChannels);
    // The player's picture callback (any thread). `user` is the stream's
    // session record, as the player hands it back; its receiver is the window.
    static void pictureCb(PICTURE_RENDER_INFO *info, void *user);
    // The steady milliseconds clock of the picture throttle; null restores
    // the real one. Set before pictures flow.
    static void setPictureClock(qint64 (*clockMs)());

    // Seams and views for tests and the launcher.
    void setHttpTimeoutSec(int seconds) { m_httpTimeoutSec = seconds; }
    QListWidget *deviceList() const { return m_pListGroup; }
    QPushButton *copyButton() const { return m_pBtnCopyDev; }
    QStackedWidget *stack() const { return m_stack; }
    KvFaceDevBtn *functionButton(int function) const { return m_buttons[size_t(function)]; }
    QWidget *page(int function) const;
    int currentFunction() const { return m_curFuncIndex; }
    DeviceIteminfo *currentDevice() const;
    bool copying() const { return m_bCopying; }
    bool refreshing() const { return m_bRefreshing; }
    bool saving() const { return m_bSaving; }
    int currentChannel() const { return m_curChannel; }
    // The live picture waits for its device's new session to play again.
    bool waitsForSession() const;
    // Where a button stands in the function button grid (-1, -1 when hidden).
    QPoint buttonCell(int function) const;

signals:
    // A decoded picture, emitted on the player's thread.
    void sendPicture(QImage picture);

public slots:
    void stopStream(quint64 id);
    void updataDevLogin(quint64 id = 0);
    void copyDevToDevs();
    void channelChangeSlot(const QString &curChannel);
    void OnSingleClicked(QListWidgetItem *item);
    void HttpRespSlot(int index, QJsonObject obj, int res);
    void selectFunction(int function);
    void recvPicture(const QImage &picture);
    void logoutStreamstop(quint64 devid, qint32 chid);

private:
    // The page of one function as the window drives it.
    struct PageOps {
        QWidget *page = nullptr;
        std::function<void(const QJsonObject &)> range;
        std::function<void(const QJsonObject &)> get;
        std::function<void()> update;
        std::function<QJsonObject()> body;
        std::function<void()> timeOut;
        std::function<void()> clear;
        std::function<void(const QPixmap &)> picture; // null: the page takes none
        std::function<void()> hide;                   // FD only
    };

    void buildForm();
    // Makes the eleven pages into their stack containers and wires them.
    void buildPages();
    // Only the page shown asks the scroll area for room.
    void fitStackToPage(int shown);
    void init();
    void createConnect();
    void changeBtnState();
    void fillDeviceList(bool onlineOnly);
    // A device's connection changed: the list follows within the window, the
    // current device's going off line at once.
    void connectStatusChanged(quint64 id);
    // The list was rebuilt or the current device's row taken out: the window
    // keeps its device if it is listed, else leaves it.
    void followCurrentDevice();
    bool listable(const DeviceIteminfo *dev, bool onlineOnly) const;
    void attachDevice(DeviceIteminfo *dev);
    void detachDevice();
    void startStream(int channel);
    void stopStream();
    // Closes the stream; stopStream() also ends a wait for a new session.
    void endStream();
    void playOnNewSession();
    void setPixmap(const char *data, int length);
    void resetToFirstPage();

    void sendHttpReq(int code);
    void refreshTimeOut();
    void AnalyzeAlarmConfig();
    void showAlarmConfigBtn(const QJsonArray &pages);
    void placeFunctionButtons(const QJsonArray &pages);
    void devicePageArrived();
    void getNextHttp();
    void getOnlineChannels(const QJsonObject &reply);
    void copyDevRes(bool ok, const QString &reason);
    void message(const QString &text, bool success = false);
    int listRowOf(quint64 id) const;

    kvSetupWidgetEnv m_env;
    int m_curFuncIndex = 0;
    int m_curChannel = -1;
    bool m_bCopying = false;
    bool m_bRefreshing = false;
    bool m_bSaving = false;
    QList<quint64> m_copyDevIds;
    QList<int> m_copyReqQueue;
    QStringList m_onlineChannels;
    QStringList m_allChannels;
    // Devices are kept by ID and looked up when used: the device model may
    // delete a device at any time.
    quint64 m_curDevId = 0;
    bool m_hasCurDev = false;
    QPointer<DeviceIteminfo> m_attached;
    quint64 m_copyOriginId = 0;
    bool m_hasCopyOrigin = false;
    kvaisetup::MenuLayout m_menuLayout;
    void *m_previewHandle = nullptr;
    QPointer<QObject> m_previewSession;
    KvSessionWait *m_sessionWait = nullptr;
    int m_httpTimeoutSec = kDefaultHttpTimeoutSec;

    QListWidget *m_pListGroup = nullptr;
    QPushButton *m_pBtnCopyDev = nullptr;
    QStackedWidget *m_stack = nullptr;
    class QGridLayout *m_buttonGrid = nullptr;
    std::array<KvFaceDevBtn *, FunctionCount> m_buttons{};
    std::array<PageOps, FunctionCount> m_pages;
    // The list follows the devices' connection changes: a site's burst of
    // them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updataDevLogin(); }};

    // The time the picture callback last passed a picture on (all windows).
    static std::atomic<qint64> s_oldtime;
};
