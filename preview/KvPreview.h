#pragma once
#include "KvPreviewLights.h"

#include <QSet>
// The live view page: the device tree (or, in direct device login, the
// device's channel list) beside the grid of live windows, the face alarm
// panel and the tool bar under the grid. The page chooses the grid's
// layout, keeps the page's stream strategy, and reacts to the device worker
// thread's reports that a window has started or stopped.
#include "KvMainViewStatus.h"
#include "KvVideoScreen.h"
#include "KvViewTable.h"

#include <functional>

#include <QFrame>
#include <QJsonObject>
#include <QMap>
#include <QSharedPointer>
#include <QVector>

class DeviceIteminfo;
class KvBaseToolBox;
class KvClientSvgPushBtn;
class KvFaceAlarmReport;
class KvSessionWait;
class KvVideoScreen;
class KvVideoScreenLayoutMenu;
class KvSwitchScale;
class KvLightWidget;
class kvDevBaseInfoWidget;
class kvpopupdialog;
class KvVolumeWidget;
class PreviewDevList;
class PreviewVideo;
class PreviewVideoFrame;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QStackedWidget;
class QTimer;
class QToolButton;
class kvChannelData;
class kvCustomTreeWidget;
class kvGroupData;
class previewtreelist;
class kvTreeItem;
struct kvconRef;

class KvPreview : public QFrame {
    Q_OBJECT
public:
    // The Mirad edition's models that keep the main stream and show no
    // stream buttons (nor stream entries nor a PTZ button).
    static bool miradFullStreamModel(DeviceIteminfo *dev);
    static constexpr int kMsgMs = 3000;
    // A device talk that could not be started: the text of a talk that ended.
    static constexpr int kMsgTalkNotStarted = 166;
    // A device talk across a new session of its device.
    static constexpr int kMsgTalkEndedForSession = 4525;
    static constexpr int kMsgTalkAgain = 4526;
    static constexpr int kMsgTalkNotAgain = 4734;
    // The stream button's tooltip while every window shows the mobile stream
    // (the three-stream cycle). The other editions' sub-stream tooltip says
    // "sub stream" there; a mobile stream state needs words of its own.
    static constexpr int kTipMobileForAll = 3531;
    static constexpr int kInitialLayoutIndex = 1;

    explicit KvPreview(QWidget *parent = nullptr);
    ~KvPreview() override;

    // ---- called by the main window and the window base ----
    void setWindStick(bool stick);
    void closeScreen();
    void hidePtzPanel();
    void hideFisheyePanel();
    void getLastStatus(MainViewStatus &status);
    // A saved layout index outside the layout table (a damaged or foreign
    // file) gives the 2 x 2 layout.
    void restoreLastStatus(MainViewStatus &status);
    QPoint getFaceWidgetXPos() const;
    void updataListChnName(QList<kvChannelData *> channels);
    void openOrClosePreviewForPageChange(bool leaving);
    // The main window left the page (and has not entered it again): its
    // windows wait paused for the page to show.
    bool isAway() const { return m_bAway; }
    // Leaving the page closes the selected window's sound, returning opens
    // it again (the sound pop-up's switch stays as it is).
    void openOrCloseSoundForPageChange(bool leaving);
    // The sound, white-light and siren pop-ups of the tool bar.
    KvVolumeWidget *soundPanel() const { return m_pSoundPanel; }
    KvVolumeWidget *lightPanel() const { return m_pLightValueWidget; }
    KvLightWidget *deterrenceLight() const { return m_pLightWidget; }
    KvLightWidget *deterrenceRedBlue() const { return m_pRedBlueWidget; }
    static constexpr int kLightRequestSeconds = 20;
    KvVolumeWidget *sirenPanel() const { return m_pAudioAlarmWidget; }

    // A live window of this page started (kind 10; the reference holds the
    // session, null when there is none) or stopped (kind 11).
    void windowJobFinished(int kind, QSharedPointer<kvconRef> ref);

    // The selected window's light state is asked again (devices over HTTP).
    void OnSelVideoQueryParam();
    // The device layer's JSON callbacks of the auto-focus query and set, with
    // the page as user pointer: they emit ParsePTZJsonData and
    // sendPTZJSonDataRes.
    static void PTZQueryCallBack(const char *json, int length, void *user);
    static void PTZSetCallBack(bool ok, const char *json, int length, void *user);

    // ---- stream strategy ----
    int getCurStreamStrategy() const;

    // ---- state for tests and the shell ----
    KvVideoScreen *grid() const { return m_pVideoScreen; }
    // The display proportion given to new windows (0 stretch, 1 original, 2 4:3, 3 16:9).
    int displayScale() const { return m_nDisplayScale; }
    int layoutIndex() const { return m_nLayoutIndex; }
    QVector<int> windowCounts() const { return m_windowCounts; }
    // The first layout index with at least `count` windows; the last one
    // when none has.
    int layoutIndexForCount(int count) const;
    PreviewDevList *channelList() const { return m_pDevList; }
    kvCustomTreeWidget *deviceTree() const { return m_pDevTree; }
    // The custom group tree of the editions with custom groups (null in the others).
    kvCustomTreeWidget *groupTree() const { return m_pGroupTree; }
    previewtreelist *viewTree() const { return m_pViewTree; }
    kvTreeItem *currentViewItem() const { return m_pCurViewItem; }
    bool isCruiseRunning() const { return m_bCruise; }
    bool isCruisePaused() const { return m_bCruisePaused; }
    int cruisePosition() const { return m_nCruisePos; }
    KvView *currentView() const { return m_pCurView; }
    QComboBox *cruiseChooser() const { return m_pComSwitch; }
    QTimer *cruiseTimer() const { return m_pCruiseTimer; }
    KvVideoScreenLayoutMenu *layoutMenu() const { return m_pLayoutMenu; }
    KvSwitchScale *switchScalePopup() const { return m_pSwitchScale; }
    bool alarmPicturesHidden() const { return m_bHideAlarmPic; }
    kvpopupdialog *devInfoPanel() const { return m_pDevInfoPanel; }
    kvDevBaseInfoWidget *devInfo() const { return m_pDevInfo; }
    // Process-wide state of the automatic opening after login.
    static bool s_bAutoOpenDone;
    static int s_nAutoOpenAttempts;
    static constexpr int kAutoOpenRetryMs = 600;
    static constexpr int kAutoOpenAttempts = 10;
    static constexpr int kFirstOpenRetryMs = 1000;
    KvClientSvgPushBtn *button(const QString &objectName) const;

    static int s_streamType;
    static QMap<qint64, int> m_allCruiseStrategy;
    static bool s_bOpenDevTalk;
    // The device whose device talk is open (meaningful while s_bOpenDevTalk).
    static quint64 s_devTalkDeviceId;

signals:
    void ParsePTZJsonData(QJsonObject obj);
    void sendPTZJSonDataRes(bool ok);
    void SwitchViewTimerStartSig(int ms);
    void OpenViewDbClickStopAllOverSig(kvTreeItem *item);
    void SwitchViewStopAllOverSig(KvView *view);
    void deletePreviewSig();
    void OpenAIAlarmConfig();
    // The device menu's actions on a device (talk 2, USB switch 3, manual
    // alarm 7, remote configuration 10, information 11); the page acts on each.
    void deviceActionRequest(int kind, DeviceIteminfo *device);
    // The remote playback page receives the group as if it was dropped there.
    void playbackRequest(kvGroupData *group);

public slots:
    // ---- talk with a whole device, USB switch ----
    void openDevTalkForDev(DeviceIteminfo *device);
    void closeCHTalk();
    void devUSBControl(DeviceIteminfo *device);
    void setUsbJsonRes(bool ok);
    // What the device tree read last of a device's USB function.
    void setKnownMobileDevEnable(quint64 device, int enable) { m_mobileDevEnable.insert(device, enable); }
    // ---- channel lights and siren (devices over HTTP) ----
    void getChnHttpInfo(kvChannelData *channel, int type);
    void setChnHttpInfo(kvChannelData *channel, int type, const QJsonObject &body);
    void recHttpResp(quint64 device, int type, const QJsonObject &reply, int status);
    void OnLightOrBuzzerBtnClick();
    // Replies to the light parameter query and set (message 715) that the
    // device layer posts to the page.
    void lightParamReply(int type, int messageNo, int result, const char *text);
    void onBtnRBLightClicked();
    void showLayoutMenu();
    void switchScreenLayout(int index);
    // The main window changed its size by its 1920 x 1080 action: one pixel
    // less and back makes the page lay itself out again.
    void relayoutPage();
    void doStopAllClicked();
    void doOpenAllClicked();
    void OnSwitchScaleChange(int scale);
    void OnSwitchScaleClicked();
    // The AI alarm button's tooltip and picture for a shown or hidden panel.
    void setAiAlarmLook(bool panelShown);
    void switchStream(int type, kvChannelData *channel = nullptr);
    void switchAllChannelSreamType();
    void mainStream(kvChannelData *channel = nullptr);
    void subStream(kvChannelData *channel = nullptr);
    void mobileStream(kvChannelData *channel = nullptr);
    void UpdateStreamBtnStatusRsp(bool bLayoutOne);
    void OnSwitchBtnClick();
    void OnChListItemClick(QListWidgetItem *item);
    void OnChListItemDbClick(QListWidgetItem *item);
    void OnTreeItemDbClick(kvChannelData *channel);
    void doCurVideoStatusChanged(PreviewVideoFrame *frame);
    void HideLayoutMenu();
    void SetAllPreviewVisible(bool visible);
    void setChannelNull();
    // The device tree shows its filter's rows again, expanded.
    void RecExpandAll();
    void FirstOpenDevAllPreview(int chNo);
    void setSoundButtonOff();
    // ---- sound and the light and siren pop-ups ----
    void doSoundButtonClicked();
    void setVolumeResp(int volume);
    void setSoundResp(bool on);
    void volumepagecloseRes();
    void setLightValueResp(int value);
    void setLightResp(bool on);
    void setAudioAlarmValueResp(int value);
    void setAudioAlarmResp(bool on);
    // A device alarm report carrying the lights and siren of a channel.
    void analysisHttpAlaram(QJsonObject report);
    // The deterrence-light pop-ups switched their light (type 0 white,
    // 1 red-blue).
    void openLightorRed(bool open, int lightType);
    // The light status of the device of direct device login.
    void OnUpdateFloodLightBtnStaus(QJsonObject status);

    // ---- manual alarm outputs and the device information panel ----
    void onBtnManualAlarmClicked(DeviceIteminfo *device = nullptr);
    void getManualAlarm(DeviceIteminfo *device);
    void analysePreviewManualinfo(int type, QJsonObject reply, int status);
    void onBtnDevInfoClicked(DeviceIteminfo *device = nullptr);

    // ---- the device tree's actions ----
    void clickGroupRes(kvGroupData *group, int kind);
    void clickChannelRes(kvChannelData *channel, int kind);
    void OpenDevFormGrp(kvGroupData *group, int kind);
    void showOrhideChn(kvGroupData *group, int kind);
    void syncCurrentVideo(kvChannelData *channel);
    void openAllChannel(kvGroupData *group);
    void openAllChannel(DeviceIteminfo *device);
    void closeAllChannel(kvGroupData *group);
    void OnPlayback(kvGroupData *group);
    void loginOrLogout(kvGroupData *group);
    void FirstOpenDevAllPreview();
    void AutoOpenPreview(bool reset, DeviceIteminfo *device);

    // ---- saved views ----
    void OnAddViewClicked();
    void openViewDbClick(kvTreeItem *item);
    void openCruiseForViewOver();

    // ---- view cruise ----
    void OnSwitchScreenViewRsp(KvView *view);
    void openCruiseForView(KvView *view) { OnSwitchScreenViewRsp(view); }
    void OnTimeOut();
    void OnPlanOPRsp(qint64 id, QString name, int op);

protected:
    void customEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_m_pLablink_linkActivated(const QString &link);
    void OpenViewDbClickStopAllOverSlot(kvTreeItem *item);
    void SwitchViewStopAllOverSlot(KvView *view);

private:
    friend class KvPreviewTestAccess;
    // The opening list of a view's windows: channels that exist and that the
    // user may watch, with their stored streams, in window order.
    QList<KvVideoScreen::CHANNEL_VIEWINFO> viewOpeningList(const QMap<qint64, ViewChInfo> &windows);
    // Stops every window, then hands `job` back on the GUI thread after the
    // stop jobs already queued on the device worker.
    void afterStopAll(std::function<void(KvPreview *)> job);
    static constexpr int kMsgLightFailed = 2506;
    static constexpr int kMsgLightParam = 715;
    bool confirmSiren();
    void createSoundPanels();
    void hideSoundPanels();
    void applySoundSelection(PreviewVideoFrame *frame);
    void resetLightPanels(quint64 device, const QString &channel);
    // Shows a pop-up above its button, or hides it when it is shown.
    void togglePanel(KvVolumeWidget *panel, QWidget *button);
    void placePanel(KvVolumeWidget *panel, QWidget *button);
    // The stored form of a light write to the current channel.
    void writeLight(const QString &key, const QJsonValue &value, const QString &operation);
    PreviewVideo *currentVideo() const;
    static constexpr int kMsgNoSound = 3301;
    static constexpr int kTitlePassword = 837;
    static constexpr int kMsgUsbOn = 1149;
    static constexpr int kMsgUsbOff = 1150;
    static constexpr int kMsgUsbOffFailed = 1151;
    static constexpr int kMsgUsbOnFailed = 1152;
    static constexpr int kUsbSetType = 249;
    static constexpr int kUsbTimeoutSec = 20;
    // One running device talk: the device, its session handle and the token
    // its status events carry.
    struct DevTalk {
        quint64 device = 0;
        void *handle = nullptr;
        quintptr token = 0;
    };
    void endDevTalk(bool restoreSound);
    DeviceIteminfo *devTalkDevice(quint64 id) const;
    void setDevTalkIcon(bool on);
    // The talk's device logs out: the talk ends with its session, told, and
    // opens again once a session that replaces it is logged in.
    void devTalkSessionEnded(quint64 device, int channel);
    void reopenDevTalk();
    static constexpr int kMsgSirenConfirm = 490;
    static constexpr int kTitleSirenConfirm = 309;
    static constexpr int kMsgNoCruisePlan = 816;
    static constexpr int kTitleNoCruisePlan = 309;
    static bool lightsOverMedia(DeviceIteminfo *dev);
    // The device's HTTP replies (lights, siren) reach recHttpResp.
    void followDeviceReplies(DeviceIteminfo *dev);
    void buildForm();
    void InitLeftWidget();
    void Init();
    void SetStyle();
    void CreateConnection();
    void setSdHdLook(int tooltipId, const QString &image);
    KvClientSvgPushBtn *addButton(const QString &name, const QString &image, int tooltipId);
    int streamFromTooltip() const;
    bool deviceLogin() const;
    void resumeCruise();
    void initCruise();
    bool startCruise();
    void showCruiseLook(bool running);
    void stopCruise();
    void stopCruiseTimer();

    kvCustomTreeWidget *m_pDevTree = nullptr;
    kvCustomTreeWidget *m_pGroupTree = nullptr;
    PreviewDevList *m_pDevList = nullptr;
    previewtreelist *m_pViewTree = nullptr;
    kvTreeItem *m_pCurViewItem = nullptr;
    int m_nLayoutIndex = kInitialLayoutIndex;
    int m_nDisplayScale = 0;
    bool m_bCruise = false;
    bool m_bCruisePaused = false;
    bool m_bAway = false;
    bool m_bFirstOpenDone = false;
    QTimer *m_pFirstOpenTimer = nullptr;
    QTimer *m_pCruiseTimer = nullptr;
    QComboBox *m_pComSwitch = nullptr;
    QList<KvView *> m_cruiseViews;
    int m_nCruisePos = 0;
    qint64 m_nCruisePlan = -1;
    KvView *m_pCurView = nullptr;
    QVector<int> m_windowCounts;
    KvVideoScreen *m_pVideoScreen = nullptr;
    KvVideoScreenLayoutMenu *m_pLayoutMenu = nullptr;
    // The display proportion pop-up of "m_pBtnSwitchScale" (no parent, deleted with the page).
    KvSwitchScale *m_pSwitchScale = nullptr;
    // Editions whose tool bar offers the alarm picture switch.
    static bool hasAlarmPictureButton();
    // The editions whose page has the group tree tab (normal login).
    static bool hasGroupTreeTab();
    // The edition whose stream button cycles through three streams.
    static bool threeStrategies();
    // The stream button's tooltip after the sub stream: the mobile stream's
    // in the three-stream cycle, the sub stream's in the other.
    static int lastStrategyTip();
    void setAlarmPictureLook();
    // A tool bar button's tooltip and strip of state pictures.
    void setToolLook(const QString &name, int tooltipId, const QString &image, const QString &extension);
    // The device information panel in its slide-in dialog (made on first use).
    kvpopupdialog *m_pDevInfoPanel = nullptr;
    kvDevBaseInfoWidget *m_pDevInfo = nullptr;
    void connectDevicePanels();
    // A relay link of the login device cannot carry main streams: the
    // main-stream choice is locked and every shown channel drops to its
    // sub stream; leaving relay mode frees the choice again.
    void onRelayModeStream(bool relay);
    // The grid found a 4K stream on a window.
    void onGrid4kStream();
    // A window opened or closed talk or a voice broadcast.
    void onGridTalkSound();
    // The stream buttons for the device of a direct login: which show, their
    // texts, and the editions' limits.
    void initLoginStreamButtons(DeviceIteminfo *dev);
    DeviceIteminfo *panelDevice(DeviceIteminfo *device) const;
    KvFaceAlarmReport *m_pFaceReport = nullptr;
    kvChannelData *m_pCurChannel = nullptr;
    KvPreviewLights m_lights;
    DevTalk m_devTalk;
    quintptr m_devTalkTokens = 0;
    // The device whose talk ended with its replaced session, while its new
    // session is awaited.
    KvSessionWait *m_devTalkWait = nullptr;
    quint64 m_devTalkAgain = 0;
    bool m_bSoundOffForTalk = false;
    // The sound panel was switched off because a window opened talk.
    bool m_bSoundMutedForTalk = false;
    bool m_bLightClickPending = false;
    bool m_bRBClickPending = false;
    QString m_strUsbEnable;
    QMap<quint64, int> m_mobileDevEnable;
    QSet<quint64> m_lightDevices;
    QSet<quint64> m_usbDevices;
    QObject *m_pCurVideo = nullptr;
    bool m_bHideAlarmPic = false;
    KvVolumeWidget *m_pSoundPanel = nullptr;
    KvVolumeWidget *m_pLightValueWidget = nullptr;
    KvLightWidget *m_pLightWidget = nullptr;
    KvLightWidget *m_pRedBlueWidget = nullptr;
    // The dark scheme's light buttons open their deterrence pop-up (true).
    bool showDeterrencePopup(KvLightWidget *popup, KvClientSvgPushBtn *btn);
    KvVolumeWidget *m_pAudioAlarmWidget = nullptr;
    QSharedPointer<kvconRef> m_pageRef;
    QMap<QString, KvClientSvgPushBtn *> m_buttons;
    KvBaseToolBox *m_pLeftWidget = nullptr;
    QStackedWidget *m_pStackRight = nullptr;
    QWidget *m_pControlBar = nullptr;
    QLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    QLabel *m_pLablink = nullptr;
    QToolButton *m_pBtnMainStream = nullptr;
    QToolButton *m_pBtnSubStream = nullptr;
    QToolButton *m_pBtnMobileStream = nullptr;
    // The narrow bar at the page's right end that shows or hides the face alarm panel.
    QToolButton *m_pShowFace = nullptr;
    QButtonGroup *m_pStreamGroup = nullptr;
};

// Gives the deterrence-light pop-ups their way to the devices (start-up).
void kvpvInstallLightBridge();
