#pragma once
// The one floating control bar of a live-view grid. It follows the pointer
// from window to window, shows there only the buttons that the window's
// channel, device and user allow, and acts on the window that holds it.
// Its PTZ side (VideoControlBarManager_ptz.cpp) shows the PTZ dialog with
// the three PTZ panels and turns their requests into device commands, over
// the device session or the device's HTTP interface.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DeviceIteminfo;
class devBase;
class PTZControlWidget;
class PTZControlWidgetVer2;
class QStackedWidget;
class previewPTZ;
class kvChannelData;
struct PtzParamVer2;
class KvClientSvgPushBtn;
class KvFisheyeModeWidget;
class KvVideoScreen;
class PreviewRgbPanel;
class PreviewVideo;
class PreviewVideoFrame;
class QTimer;
#include "Widget_Video_Controlbar.h"

// What the button states depend on, read from the hovered window.
struct ControlBarInputs {
    bool hasChannel = false;
    bool hasVideo = false;
    bool hasDevice = false;
    // user rights on the channel
    bool rightCapture = false;
    bool rightRecord = false;
    bool rightPtz = false;
    bool rightPlayback = false;
    // editions
    bool tolva = false;
    bool mirad = false;
    bool miradNoPtzModel = false;
    bool ipSpeakerFeature = false;
    // device and channel abilities
    int vendor = 0;          // factory type as vendor: 0 the line's own, 1..3 other adapters and ONVIF
    int rawFactoryType = 0;  // stored factory type; 3 is ONVIF
    bool mediaProtocol = false;
    bool chnSupportPtz = false;
    bool support3D = false;
    bool wireless = false;
    bool supportAudio = false;
    bool supportChannelTalk = false;
    bool supportDevTalk = false;
    bool speakerOnline = false;   // the channel has a related IP speaker and it is online
    bool supportFisheye = false;
    bool supportZoom = false;
    bool supportRecordTag = false;
    bool zeroChannel = false;
    bool hideInstantPlayback = false;
    // session
    int loginType = 0;            // 0 account, 1 direct device login
    bool playbackAnywhere = false;
    // window and talk state
    bool anyTalkOpen = false;     // channel talk counter above 0 or a device talk open
    bool talkOpen = false;
    bool intercomOrBroadcastOpen = false;
    bool devTalkOpen = false;     // a device talk to this window's device
    bool recording = false;
    bool zoomOn = false;
};

// The decided state of one button; unset parts stay as they were.
struct ControlBarButtonState {
    std::optional<bool> shown;
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

struct ControlBarButtons {
    ControlBarButtonState capture;
    ControlBarButtonState record;
    ControlBarButtonState zoom;
    ControlBarButtonState talk;
    ControlBarButtonState speakerTalk;
    ControlBarButtonState devTalk;
    ControlBarButtonState customTag;
    ControlBarButtonState fisheye;
    ControlBarButtonState playback;
    ControlBarButtonState ptz;
    ControlBarButtonState pos3d;
    std::optional<bool> recordingImage;
};

// The button states of a window, as a pure function of what it depends on.
ControlBarButtons decideControlBarButtons(const ControlBarInputs &in);

class VideoControlBarManager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHidePollMs = 400;
    static constexpr int kHideTimerMs = 300;
    static constexpr int kMsgMs = 3000;
    static constexpr int kMsgCruise = 1187;
    static constexpr int kStrConfirm = 2856;
    static constexpr int kStrConfirmTitle = 309;
    static constexpr int kStrZoom = 315;
    static constexpr int kStrFisheye = 88;
    // Where the PTZ and fisheye dialogs first open on the screen.
    static constexpr QPoint kSideDialogPos{600, 300};
    static constexpr int kFisheyeOff = 41;

    explicit VideoControlBarManager(QWidget *parent);
    ~VideoControlBarManager() override;

    void setVideoScreen(KvVideoScreen *grid) { m_pVideoScreen = grid; }
    void setSelectedVideo(PreviewVideoFrame *frame);
    void hideControlBar();
    bool isControlBarVisible() const;
    void hidePtzPanel();
    void setPtzDialog(bool show);
    void setFishDialog(bool show);
    // What hides the PTZ and fisheye panels of every live-view page of the
    // client's windows before a bar shows its own (the shell installs them).
    static void setPanelHiders(std::function<void()> ptz, std::function<void()> fisheye);
    void VideoControlbarUp(bool unused);
    DeviceIteminfo *getSelControlDev() const;
    static bool isChnSupportPtz(DeviceIteminfo *device, quint64 channel);
    bool setMsgPopup(const QString &a, const QString &b);

    // Reads the inputs of the decision table from a window.
    static ControlBarInputs inputsFor(PreviewVideoFrame *frame);

    // ---- state for tests ----
    PreviewVideoFrame *hoveredWindow() const { return m_pCurVideo; }
    PreviewVideoFrame *selectedWindow() const { return m_pSelVideo; }
    Widget_Video_Controlbar *bar() const { return m_pControlBar; }
    KvClientSvgPushBtn *buttonByName(const QString &name) const;
    PreviewRgbPanel *rgbPanel() const { return m_pRgbPanel; }
    QTimer *hidePollTimer() const { return m_pHideTimer; }
    QTimer *hideTimer() const { return m_pUpTimer; }
    bool m_bCruiseRunning = false;

    // ---- PTZ side ----
    static constexpr int kPtzTimeoutSec = 20;
    static constexpr int kMsgNoPtzRight = 180;
    static constexpr int kMsgPresetLimit = 2431;
    static constexpr int kMsgPresetCruising = 3207;
    static constexpr int kMsgSaved = 222;
    static constexpr int kMsgPatternDeleted = 1307;
    static constexpr int kMsgPtzFailed = 1061;
    static constexpr int kIpcPresetLimit = 32;
    static constexpr int kProgressPollMs = 1000;
    PTZControlWidgetVer2 *ptzPanelVer2() const { return m_pPtzVer2; }
    PTZControlWidget *ptzPanel() const { return m_pPtzCtrl; }
    previewPTZ *ptzLensPanel() const { return m_pPtzLens; }
    QWidget *ptzDialog() const { return m_pPtzDialog; }
    QWidget *fisheyeDialog() const { return m_pFisheyeDialog; }
    KvFisheyeModeWidget *fisheyeWidget() const { return m_pFisheyeWidget; }
    // Hides the fisheye dialog of every live-view grid (one is open at a time).
    static void hideAllFisheyeDialogs();
    static void hideOtherPtzPanels();
    static void hideOtherFisheyePanels();
    int ptzPage() const { return m_ptzPage; }
    QTimer *progressTimer() const { return m_pProgressTimer; }
    bool progressPending() const { return m_bProgressPending; }
    kvChannelData *ptzRightCheck();
    // The "data" of a version-2 command request for a channel.
    static QJsonObject ptzVer2Data(const PtzParamVer2 &param, const QString &channel);
    // The session request of a direction, lens or scan command.
    static QJsonObject sessionNormalRequest(int type, bool start, int speed, quint64 channel);
    // The page a range answer's "data" chooses: 0, 1, 2, or -1 for none.
    static int pageForRange(const QJsonObject &data, bool tolva);
    // Every PTZ request the manager posts to a device, also one that a
    // device without an HTTP client cannot send (tests watch them here).
    using PtzPostObserver = std::function<void(DeviceIteminfo *, const QString &, const QJsonObject &, int)>;
    static void setPtzPostObserver(PtzPostObserver observer);
    // The operation log row of a PTZ control of a channel (the log writer
    // installs it; none until then).
    static void setPtzLogSink(std::function<void(kvChannelData *)> sink);
    // Preset lists of ONVIF cameras (JSON) and of the first other maker's
    // devices (a table of 300 records of 104 bytes), read over the session.
    static constexpr int kOnvifAnswerBytes = 50000;
    static constexpr int kOnvifRetryBytes = 100000;
    static constexpr int kMakerRecords = 300;
    static constexpr int kMakerRecordBytes = 104;
    static constexpr int kMakerNameBytes = 96;
    static constexpr int kMakerRenameBytes = 32;
    // Asks the device for the channel's preset list on the device worker;
    // the list reaches the panel once the device answered, and a broken or
    // refused answer leaves the panel as it was.
    void getCruisePreset(DeviceIteminfo *device, quint64 channel);
    bool setPresetInfo(const char *text, int size);
    bool sethikPresetInfo(DeviceIteminfo *device, const char *table);
    static QString GetCorrectUnicode(const QByteArray &bytes);
    // The last preset table received from a device (empty when none).
    QByteArray presetTableOf(DeviceIteminfo *device) const;
    // The outcome of a lens-mode write (called on a session thread with the
    // manager as user); dropped once the manager is gone.
    static void PTZSetCallBack(const char *json, int length, void *user);
    // The lens modes a live window's asynchronous query read (called on a
    // session thread with the manager as user); dropped unless the query
    // still runs.
    static void PTZQueryCallBack(const char *json, int length, void *user);
    // A live window starts or stops a lens-state query answered to `manager`.
    static void ptzQueryStarted(VideoControlBarManager *manager);
    static void ptzQueryStopped(VideoControlBarManager *manager);
    // Lens answers reach `manager` only while it exists: `call` is queued to
    // it under the lock its destructor takes, or dropped.
    static void acceptLensAnswers(VideoControlBarManager *manager, bool accept);
    static void postLensAnswer(VideoControlBarManager *manager, std::function<void()> call);

signals:
    void setVideoSelRequest(PreviewVideoFrame *frame);
    void sendPTZJSonDataRes(bool success);
    void ParsePTZJsonData(QJsonObject obj);
    void OpenDevTalkSig(DeviceIteminfo *device);

public slots:
    void updateControlBar();
    void updateButtonStatus();
    void doControlBarWasHiden();
    void OnFisheyeBtnClick(bool bclicked = true);
    void setFisheyeModeRes(int mode);
    void OnCaptureBtnClick();
    void OnRecordBtnClick();
    void OnZoomBtnClick();
    void OnTalkBtnClick(bool bopen = true);
    void OnSpeakerTalkBtnClick();
    void OnPlaybackBtnClick();
    void intercomTypeSlot(bool isIntercom);
    // The colour pop-up of the hovered window (the bar does not carry its
    // button).
    void OnRGBBtnClick();
    void doRgbRefresh();
    void doRgbResetDefault();
    // ---- PTZ side ----
    void OnPtzBtnClick(bool bclicked = true);
    void switchPtzPage(int page);
    void analyseRange(QJsonObject obj, int res);
    void GetPtzZoomParamInfo();
    void GetProgressPtzStat();
    void PtzVer2InfoGet(int type);
    void PtzVer2GetRespone(QJsonObject obj, int res);
    void RefreshRespone(QJsonObject obj, int res);
    void AddMinusRespone(QJsonObject obj, int res);
    void KeepFocusRespone(QJsonObject obj, int res);
    void recHttpResp(int index, QJsonObject obj, int res);
    void ptzNormalRes(int Type, bool flag, int Speed, QString cmd);
    void ptzNormalResVer2(PtzParamVer2 *param);
    void ptzPresetRes(int Row, int Type, int Time, int speed, int token, QString name);
    void ptzPresetResVer2(int Row, int Type, int time, int speed, QString name);
    void ptzCruiseRes(int Intervals, bool flag, int Speed);
    void ptzUtcProtocol(int type, QString utc);
    void setAFModeSLOT(QString name, QString mode);
    void changehikPresetInfo(int token, QString name);
    void setPTZconSlot(QString text);
    void setPTZJsonSlot(int focusMode, int powerMode, int tdnaf);
    void Set3DButtonStatus();
    void On3DPostionClick();
    void Set3DPostion(QRect rect, int width, int height, int direction);
    void recvPTZJsonData(QJsonObject obj);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void fitPtzDialog();
    void placePtzDialog();
    // The preset panel of page 1 for a channel of the line's own device: the
    // interval range of the device kind and the channel's preset dwells; the
    // dialog is fitted again to the longer range text.
    void showSessionPresetPanel(kvChannelData *channel, bool ipc);
    void ReNewControlBar();
    bool locateControlBar(PreviewVideoFrame *frame);
    void takeWindow(PreviewVideoFrame *frame);
    void closeZoomorScreenShot(PreviewVideo *from, PreviewVideo *to);
    void hideBarAndMenus();
    void tellWindow(PreviewVideoFrame *frame, bool over);
    void onHidePoll();
    void setRecordImage(bool recording);
    void message(int id);
    KvClientSvgPushBtn *makeButton(const QString &name, const QString &tip, const QString &image, bool checkable);
    bool isTalkHeld() const;

    QPointer<PreviewVideoFrame> m_pCurVideo;
    QPointer<PreviewVideoFrame> m_pSelVideo;
    QPointer<Widget_Video_Controlbar> m_pControlBar;
    KvVideoScreen *m_pVideoScreen = nullptr;
    bool m_bBusy = false;
    QTimer *m_pHideTimer = nullptr;
    QTimer *m_pUpTimer = nullptr;
    KvClientSvgPushBtn *m_pCaptureBtn = nullptr;
    KvClientSvgPushBtn *m_pRecordBtn = nullptr;
    KvClientSvgPushBtn *m_pZoomBtn = nullptr;
    KvClientSvgPushBtn *m_pTalkBtn = nullptr;
    KvClientSvgPushBtn *m_pSpeakerTalkBtn = nullptr;
    KvClientSvgPushBtn *m_pDevTalkBtn = nullptr;
    KvClientSvgPushBtn *m_pColorBtn = nullptr;
    KvClientSvgPushBtn *m_pFisheyeBtn = nullptr;
    KvClientSvgPushBtn *m_pPlaybackBtn = nullptr;
    KvClientSvgPushBtn *m_pCustomTagBtn = nullptr;
    KvClientSvgPushBtn *m_pPtzBtn = nullptr;
    KvClientSvgPushBtn *m_p3DBtn = nullptr;
    // The PTZ dialog, the fisheye-mode dialog with its mode picker and the
    // IP speaker's talk-type menu.
    QWidget *m_pPtzDialog = nullptr;
    QWidget *m_pFisheyeDialog = nullptr;
    KvFisheyeModeWidget *m_pFisheyeWidget = nullptr;
    QWidget *m_pIntercomMenu = nullptr;
    PreviewRgbPanel *m_pRgbPanel = nullptr;
    QPointer<PreviewVideoFrame> m_pRgbWindow; // the window the colour pop-up shows
    void loadRgbPanel();
    void showRgbInfo();

    // ---- PTZ side ----
    void createPtzDialog();
    void createFisheyeDialog();
    static QList<VideoControlBarManager *> &liveManagers();
    bool postPtz(DeviceIteminfo *device, const QString &path, const QJsonObject &data, int type);
    void showText(const QString &text, bool success = false);
    void ptzLog(kvChannelData *channel);
    // A request that waits for the session's answer runs on the parameter
    // worker, in posting order; `answered` gets its result on the GUI
    // thread, and never once this manager went.
    void askDevice(devBase *conn, std::function<int()> request, std::function<void(int)> answered);
    void sessionPtzAnswered(kvChannelData *channel, bool start, int result);
    void presetsAnswered(DeviceIteminfo *device, int factory, int result, const QByteArray &buffer);
    void sessionPresetAnswered(kvChannelData *channel, const QString &op, int row, int time, int result);
    bool isHttpWay(DeviceIteminfo *device) const;
    void presetAnswer(DeviceIteminfo *device, const QJsonObject &sent, bool ok, const QJsonObject &obj);
    void setwidgetheight(const QJsonObject &obj);
    QStackedWidget *m_pPtzStack = nullptr;
    QSize m_ptzDialogChrome; // the PTZ dialog's title bar and margins around its stack
    previewPTZ *m_pPtzLens = nullptr;
    PTZControlWidget *m_pPtzCtrl = nullptr;
    PTZControlWidgetVer2 *m_pPtzVer2 = nullptr;
    int m_ptzPage = -1;
    bool m_bPtzOpening = false;
    bool m_bProgressPending = false;
    QTimer *m_pProgressTimer = nullptr;
    // The other maker's preset tables, one per device (by device id): a
    // rename on one device never picks a record of another.
    QHash<quint64, QByteArray> m_presetTables;
    int m_3dWidth = 0;
    int m_3dHeight = 0;
};
