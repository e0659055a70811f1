#pragma once
// The one floating control bar of a live-view grid. It follows the pointer
// from window to window, shows there only the buttons that the window's
// channel, device and user allow, and acts on the window that holds it.
// The PTZ and fisheye dialogs it opens are stand-ins until the PTZ panels
// arrive; their entry points keep the names the grid and the page call.
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvVideoScreen;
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
    static constexpr int kMsgStopped = 1130;
    static constexpr int kMsgCruise = 1187;
    static constexpr int kStrConfirm = 2856;
    static constexpr int kStrConfirmTitle = 309;
    static constexpr int kStrZoom = 315;
    static constexpr int kStrFisheye = 88;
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
    QTimer *hidePollTimer() const { return m_pHideTimer; }
    QTimer *hideTimer() const { return m_pUpTimer; }
    bool m_bCruiseRunning = false;

signals:
    void setVideoSelRequest(PreviewVideoFrame *frame);
    void OpenDevTalkSig(DeviceIteminfo *device);

public slots:
    void updateControlBar();
    void updateButtonStatus();
    void doControlBarWasHiden();
    void OnFisheyeBtnClick(bool bclicked = true);
    void OnCaptureBtnClick();
    void OnRecordBtnClick();
    void OnZoomBtnClick();
    void OnTalkBtnClick(bool bopen = true);
    void OnSpeakerTalkBtnClick();
    void OnPlaybackBtnClick();
    void intercomTypeSlot(bool isIntercom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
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
    // Stand-ins of the PTZ dialog, the fisheye-mode dialog and the IP
    // speaker's talk-type menu.
    QWidget *m_pPtzDialog = nullptr;
    QWidget *m_pFisheyeDialog = nullptr;
    QWidget *m_pIntercomMenu = nullptr;
};
