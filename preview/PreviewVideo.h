#pragma once
// One live video window: binds one channel, opens its stream through the
// device's session handle into the native window of its inner VideoScreen,
// switches streams and turns the session's status texts into window state,
// channel status and messages.
//
// Starting and stopping a stream run on the GUI thread, where the device
// object lives: measured against a device that no longer answers, a start
// took at most 14 ms and a stop at most 12 ms, well below what a GUI thread
// may block (100 ms), and a call on the GUI thread cannot meet a device
// object that another thread is deleting. The outcome of a start or stop
// (kinds 10 and 11) goes to the live view page's handler at once; a window
// without a page acts on it itself.
#include <QAtomicInt>
#include <QDateTime>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QRect>
#include <QSet>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "KvFisheyeModeWidget.h"
#include "KvRecordWriteFailure.h"
#include "PreviewVideoMarks.h"

class DeviceIteminfo;
class KvDevParamWrap;
struct BroadcastInfo;
class KvVideoScreen;
class PreviewVideo;
class PreviewVideoFrame;
class QTimer;
class VideoControlBarManager;
class devBase;
class kvChannelData;
class kvDevThread;
struct kvconRef;

// Every live window that exists; other parts test a kept pointer with isWnd.
class PreviewVideoBase : public QWidget {
    Q_OBJECT
public:
    explicit PreviewVideoBase(QWidget *parent);
    ~PreviewVideoBase() override;
    static bool isWnd(QWidget *widget);

private:
    static QMap<QWidget *, int> s_VideoWndMap;
};

// The widget whose native window the player draws into: Qt never paints it.
class VideoScreen : public QWidget {
    Q_OBJECT
public:
    explicit VideoScreen(QWidget *parent);
    QPaintEngine *paintEngine() const override { return nullptr; }
    // The logo over idle windows and the privacy picture of the editions
    // that carry them (loaded by the first video widget of the process).
    static bool s_support_OXL;
    static QPixmap *s_blackImg;
    static QPixmap *s_PrivacyImg;
    static void loadEditionPictures();
    bool m_bLogo = false;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// Receives the status events of one session. It outlives the window until
// the session is stopped, so a status the SDK posts while a window is being
// destroyed never reaches a deleted object.
class PreviewSessionReceiver : public QObject {
    Q_OBJECT
public:
    explicit PreviewSessionReceiver(PreviewVideo *window);
    QPointer<PreviewVideo> window;

protected:
    void customEvent(QEvent *event) override;
};

class PreviewVideo : public PreviewVideoBase {
    Q_OBJECT
public:
    static constexpr int kJobStart = 10;
    static constexpr int kJobStop = 11;
    static constexpr int kMsgNoSession = 990;
    static constexpr int kMsgMaxPreview = 134;
    static constexpr int kMsgBandwidth = 217;
    static constexpr int kMsgNoAuthority = 181;
    static constexpr int kMsgDevicePlayback = 1038;
    static constexpr int kMsgCaptureFailed = 29;
    static constexpr int kMsgRecordFailed = 261;
    static constexpr int kMsgRecordStarted = 262;
    // The operator's recording and broadcast across a new session of the
    // device: ended with the old one, started again on the new one.
    static constexpr int kMsgRecordEndedForSession = 4450;
    static constexpr int kMsgRecordAgain = 4451;
    static constexpr int kMsgBroadcastAgain = 4452;
    // The same for a talk of the window (with the device or the linked IP
    // speaker).
    static constexpr int kMsgTalkEndedForSession = 4525;
    static constexpr int kMsgTalkAgain = 4526;
    static constexpr int kMsgTalkNotAgain = 4734;
    static constexpr int kMsgDeviceRefused = 4747;
    // Names asked for a record file until one differs from the last.
    static constexpr int kRecordNameTries = 3;
    static constexpr int kMsgKindFile = 1;
    static constexpr int kMsgTalkClosed = 166;
    // The text of a talk that ended serves one that could not start.
    static constexpr int kMsgTalkNotStarted = kMsgTalkClosed;
    static constexpr int kMsgTalkBusy = 2774;
    static constexpr int kTalkSampleRate = 8000;
    static constexpr int kMsgKindPath = 2;
    static constexpr int kP2pLimitMs = 300000;
    // The colour of a window that shows no video.
    static constexpr QRgb kIdleColour = 0xff121b23;
    static constexpr QRgb kIdleColourGrey = 0xff4d4d4d; // the grey live-view edition
    static constexpr int kRelayLimitMs = 900000;

    PreviewVideo(PreviewVideoFrame *frame, QWidget *parent);
    ~PreviewVideo() override;

    // ---- channel ----
    void setPreviewChannel(kvChannelData *ch);
    void setPreviewChannelForEMap(kvChannelData *ch);
    // The e-map start and stop: the e-map stream (emapStreamKind), no overlay
    // pictures or alarm marks, the tree's play marks untouched; the stop also
    // ends local recording and zoom and forgets the channel.
    void startPreviewForMap();
    void StopForMap();
    bool isForMap() const { return m_bForMap; }
    // 0 (main) in the edition that opens e-map previews in the main stream,
    // 1 (sub) in all others.
    static int emapStreamKind();
    // The waiting picture an e-map start hands the player (BMP bytes).
    static QByteArray emapWaitingPicture(int which);
    kvChannelData *channel() const { return m_channel; }
    DeviceIteminfo *device() const { return m_device; }
    PreviewVideoFrame *frame() const { return m_frame; }
    void setGrid(KvVideoScreen *grid) { m_grid = grid; }
    KvVideoScreen *grid() const { return m_grid; }
    VideoScreen *videoWidget() const { return m_video; }

    // ---- stream ----
    void startPreview(bool unused = false);
    void stopVideo(bool pause, bool keepState);
    void pausePlayer(bool keepState);
    bool setStreamType(int kind);
    static QString getStreamtoType(int kind);
    void setChStateForStop(bool pause);
    // The preview request for the bound channel as startPreview builds it,
    // without starting anything (the stream choice is written to the channel).
    QByteArray buildPreviewRequest();

    // ---- state read by the grid, the page and the control bar ----
    bool isPlaying() const { return m_bPlaying; }
    bool isStarting() const { return m_bStarting; }
    bool isPaused() const { return m_bPaused; }
    bool isRecording() const { return m_bRecording; }
    bool isZoom() const { return m_bZoom; }
    bool isSoundOn() const { return m_bSound; }
    bool isTalkOpen() const { return m_bTalk; }
    bool isIpSpeakerTalkOpen() const { return m_bIntercom; }
    bool isBroadcastOpen() const { return m_bBroadcast; }
    bool leftZoomSinceStart() const { return m_bLeftZoom; }
    bool resumeOnShow() const { return m_bResumeOnShow; }
    void setResumeOnShow(bool on) { m_bResumeOnShow = on; }
    // The device's session came (a login, a lost device back): the window
    // plays on it. On a page that is not shown it waits for the page: a cell
    // the page shows starts with the page's paused windows, a cell on
    // another page of the grid when that page is turned to.
    void playOnDeviceSession();
    int streamType() const { return m_nStreamType; }
    int displayScale() const { return m_nDisplayScale; }
    void *sessionHandle() const { return m_session; }
    QSharedPointer<kvconRef> sessionRef() const { return m_ref; }
    QString lastPreviewTime() const { return m_lastPreviewTime; }
    QDateTime startTime() const { return m_startTime; }
    static int m_nOpenTalk;
    bool is3DPosition() const { return m_b3DPos; }
    bool isFisheyeOpen() const { return m_bFisheyeOpen; }
    void setFisheyeOpen(bool on) { m_bFisheyeOpen = on; }
    // The window's fisheye mode; kFisheyeNone is no de-warping.
    static constexpr int kFisheyeNone = 41;
    int fisheyeMode() const { return m_nFisheyeMode; }
    bool isFisheyeActive() const { return m_nFisheyeMode != kFisheyeNone; }
    void setFisheyeModeRsp(int mode);
    // The fisheye dialog: the window stops, the fisheye window shows the
    // channel's main stream in a modal dialog, and the window starts again
    // when it closes.
    void openFisheye();
    // The channel settings dialog (name, image, lights) of the window's
    // channel, modal over the window; it ends with its close button.
    void openLightAndRGBSetting();
    const btnStatus_s &fisheyeButtonStatus() const { return m_fisheyeBtnStatus; }
    // The fisheye window comes from the PTZ and fisheye panels: they install
    // how one is made and how it ends (null: none is made).
    struct FisheyeWindowHooks {
        std::function<QWidget *(kvChannelData *, const btnStatus_s &buttonStatus)> create;
        // Its preview stops; returns its button state.
        std::function<btnStatus_s(QWidget *)> finish;
    };
    static void setFisheyeWindowHooks(FisheyeWindowHooks hooks);
    static constexpr int kMsgFisheyeOtherMaker = 1039;
    static constexpr int kTitleFisheye = 88;

    // ---- picture parameters ----
    static constexpr int kMsgPictureParams = 508;
    static constexpr int kParamAnswerBytes = 1048576;
    struct RgbInfo {
        uchar chroma = 0;
        uchar ruvoziness = 0;
        uchar contrast = 0;
        uchar saturation = 0;
        uchar sharpness = 0;
        uchar packed = 0; // bits 0-1 colour mode, 2-5 display rule, 6 show-default
        uchar gamma = 0;
    };
    // Asks the device for the channel's picture parameters on the device
    // worker. rgbInfoRead tells the outcome on the GUI thread, with rgbInfo()
    // holding the answer (every value zero when there is no device handle or
    // the query fails); at once when nothing could be asked.
    void queryRgbInfo();
    void setRgbInfo(uchar, uchar, uchar, uchar, uchar, bool) {}
    RgbInfo rgbInfo() const { return m_rgb; }
    // The control bar covers the bottom of the window (height in pixels).
    void controlBarEnter(bool over, int height);
    bool isControlBarOver() const { return m_bControlBarOver; }

    // ---- local record and snapshots ----
    // Starts a local record of the running stream, or ends the running one.
    void record();
    // The player could not write the record file (a full disk): the
    // operator is told once per file and a running recording ends, indexed
    // with the span the file holds.
    void recordWriteFailed();
    // One snapshot; its path, empty when none was taken.
    QString capture();
    QString recordFile() const { return m_recordFile; }

    // ---- sound, zoom, display (the parts the grid and page call) ----
    void openSound();
    void closeSound();
    void openOrCloseSound();
    void close_Volume();
    void setSound(bool on);
    void setVolumeResp(int volume);
    int getRemoteVolume() const;
    // The sound plays from this window's session now (the sound flag is
    // what the operator wants; another window may have taken the output).
    bool isSoundRouted() const { return m_bSoundRouted; }
    void swtichDisplayScale(int scale);
    // Enters or leaves digital zoom: a rectangle dragged over the picture
    // shows that part; a click shows the whole picture again.
    void Zoom();
    QRect lastZoom() const { return m_RectLastZoom; }
    QRect selection() const { return m_selection; }
    // The clock of the click timing (tests drive it); null: the system clock.
    static void setClock(std::function<qint64()> source);
    // Device or channel talk: opens, or closes the open one.
    void openTalk(bool showPanel);
    // The talk request for the channel's talk mode; kind is the mode kind
    // (-1 when the device has none, and then the request is empty).
    QByteArray buildTalkRequest(int &kind) const;
    void *talkHandle() const { return m_talkHandle; }
    // Intercom with the camera's related IP speaker: opens, or closes the
    // open one.
    void openIpSpeakerTalk();
    // A voice broadcast on the related IP speaker: starts, or stops the
    // running one.
    void openOrCloseVoiceBroadcast(const BroadcastInfo &info);
    // The text spoken into an audio file for the running broadcast.
    QString broadcastText() const { return m_broadcastText; }
    static constexpr int kMsgNoAudioFile = 2815;
    // The message of a talk status that ends the talk ("talk busy", "talk
    // close"); 0 for every other status.
    static int talkEndMessage(const char *statusJson);
    bool DrawAlarmPic() const;
    void updatePreviewPic(int alarmType, int state);
    void setShowOrHideLogo(bool hide);
    void deleteRecordLogo();
    void setBoolPtzRect(bool on);
    void setMultiAlarm(int kind, int on);
    void setSingleAarm(int kind, int on);
    int getCurAlarmCount() const;
    bool marksHidden() const { return m_bMarksHidden; }
    QList<int> pictureHandles() const { return m_picHandles; }
    // The state the draw callback reads, published by the GUI thread.
    struct DrawState {
        void *session = nullptr;
        devBase *conn = nullptr;
        QList<int> handles;
        QRect selection;
        int width = 0;
        int height = 0;
        int streamKind = 0;
        bool playing = false;
        bool zoomOrRect = false;
        bool marksShown = false;
        bool recording = false;
        bool streamMark = false;
        bool tolva = false;
        // The Mirad edition draws its own marks, once frames arrive.
        bool mirad = false;
        bool firstFrame = false;
        kvmarks::MiradInput miradIn;
    };
    // The device's last disk-alarm value (kept by windows of channel 0).
    int diskAlarmValue() const { return m_nDiskAlarm; }
    // The product whose disk mark follows its first channel's disk flag.
    static constexpr const char *kMiradFirstChannelDiskModel = "MR-NVR8";
    // The per-frame draw callback handed to the player (user: the session's
    // draw block, whose user is the window).
    static void drawCallback(void *drawInfo, void *user);
    static bool isDrawing(PreviewVideo *window);
    void publishDrawState();
    void processZeroChnPlay(bool oneLayout);
    int QureyCurClickZeroChnNum(int splitMode) const;

    // ---- PTZ bridge, recording tags, zero channel (PreviewVideo_ptz.cpp) ----
    void sendPTZ(const QString &command);
    void setPTZ(VideoControlBarManager *manager, int focusMode, int powerMode, int tdnaf);
    // Reads the lens modes for the manager's PTZ panels; stopgetPTZ ends a
    // running asynchronous read.
    void getPTZ(VideoControlBarManager *manager);
    void stopgetPTZ();
    void *ptzQueryHandle() const { return m_ptzQueryHandle; }
    void AddCustomizedTag();
    void GetCurPreViewTime();
    // One reading of the device clock for the channel's pending manual
    // recording: stored once both its ends are known.
    void takeDeviceClock(const QDateTime &time);
    // What a zero-channel state answer asks: the choice to post (empty for
    // none) and whether the cell is maximised or restored.
    struct ZeroChnChoice {
        QJsonObject request;
        bool toggleCell = false;
    };
    static ZeroChnChoice zeroChannelChoice(const QJsonObject &data, bool enlarge, int clickedIndex);
    // The same over the media protocol (the answer of remote test 336,
    // "SplitMode", "PreviewMode", "ChnList"): the 32-byte choice record to
    // send as message 336 (empty for none) and whether the cell toggles.
    struct ZeroChnRecord {
        QByteArray record;
        bool toggleCell = false;
    };
    static ZeroChnRecord zeroChannelRecord(const QJsonObject &reply, bool enlarge, int clickedIndex);
    static QByteArray zeroChannelRecordBytes(quint8 channel, quint8 mode);
    // The media-protocol answer of the zero-channel state (event 1038).
    void zeroChannelReply(const QByteArray &json);
    void stopZeroTest();
    bool zeroChannelEnlarge() const { return m_bZeroEnlarge; }
    // The P2P time limit ran out: says so and stops the window's preview.
    void p2pTimeLimitReached();
    QTimer *p2pTimer() const { return m_p2pTimer; }
    void setLastPressPoint(const QPoint &p) { m_lastPress = p; }

    // The worker finished a job of this window (called by the page's handler
    // or, without a page, by the window's own).
    void onJobFinished(int kind, QSharedPointer<kvconRef> ref);
    // Status of the session (event 1003 text).
    void handleStatus(const QString &text);
    // Ends the running recording; `failed`: its file stopped taking data, so
    // the usual end notice is not shown.
    void endRecording(const QDateTime &now, bool failed);
    // An error of the session, in the debug output with time and place.
    void previewError(const char *text, int line);

    // The device worker thread the window posts its jobs to.
    static kvDevThread *GetDevThread();

signals:
    void videoStatusChanged();
    void rgbInfoRead(bool ok);
    void ChNStalkStatusChanged();
    void stopAllPreview();
    void SendActivatePreviewSig();
    void SendClearChannelInfoSig();
    void ptzBoundRect(QRect rect, int width, int height, int direction);
    void talkChangeSound();
    void openMACPreview(kvChannelData *channel);
    void sendpreviewmsgsig(unsigned char msg);

public slots:
    void stopPreview();
    void stopStream(quint64 devID, qint32 chNo);
    void stopPopStream(quint64 devID, qint32 chNo);
    void videoLostForVideoScreen(bool lost);
    void closeCHTalk(bool show = true);
    void openSoundSwitchVideo();
    void closeSoundSwitchVideo();
    void recvpreviewmsg(unsigned char msg);
    void drawHddAlarmPic(int value, bool);
    void hddAlaramSlot(int) {}
    void ipSpeakerTalkStatusSlot(QObject *receiver, DeviceIteminfo *ipSpeaker, int status, QString text, int palyedNum,
                                 int totalCount);
    void ParsePreviewTimeRes(int index, QJsonObject Timeobj, int res, qlonglong param);
    void ParseHttpZeroChnRes(int index, QJsonObject obj, int res);

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rgbInfoAnswered(int result, const QByteArray &text);
    // A status of the device's session: a window that waits for its new
    // session plays once the device is logged in.
    void deviceSessionStatus();
    // The old session's stream ends, the channel and place stay: what the
    // operator runs on it is noted to start again on the new session.
    void endStreamForNewSession();
    void startAgainOnNewSession();
    void forgetStartAgain();
    void showAlarmMark(int kind, int on);
    void finished(int kind, QSharedPointer<kvconRef> ref);
    void resumeSequence();
    void showMessage(int id);
    void localMessage(const QString &text, bool success, int kind);
    void routeSound();
    bool zoomRelease();
    void forwardFisheyeMouse(QEvent *event);
    void setViewArea(const kvzoom::ViewArea &v);
    static qint64 clockMs();
    static std::function<qint64()> &clockSource();
    void startDrawing();
    void stopDrawing();
    bool isDrawingInstalled() const;
    void registerDrawing(bool on);
    static void drawFrame(const DrawState &s, unsigned alarms);
    void talkCounterDown();
    void talkStateChanged(bool panelHide, bool soundChanged);
    void stopFrameAndForget();
    void bindDevice(DeviceIteminfo *device);
    kvmarks::MiradInput miradInput() const;
    void connectSpeakerStatus(bool on);
    void dropSpokenText();
    // The speaker part of closing every talk.
    void closeSpeakerTalk();
    void speakerTalkEnded(bool panelHide);
    void speakerTalkStarted();
    void speakerStartRefused(const QString &error);

    QPoint m_lastPress;
    int m_nDisplayScale = 0;
    int m_nChNo = 0;
    int m_nVendor = 4;
    int m_nStreamType = -1;
    void *m_session = nullptr;
    QSharedPointer<kvconRef> m_ref;
    PreviewSessionReceiver *m_receiver = nullptr;
    QDateTime m_startTime;
    VideoScreen *m_video = nullptr;
    KvVideoScreen *m_grid = nullptr;
    PreviewVideoFrame *m_frame = nullptr;
    kvChannelData *m_channel = nullptr;
    DeviceIteminfo *m_device = nullptr;
    void *m_ptzQueryHandle = nullptr;
    QPointer<VideoControlBarManager> m_ptzQueryManager;
    devBase *m_conn = nullptr;
    QTimer *m_p2pTimer = nullptr;
    QString m_lastPreviewTime;
    QString m_recordFile;
    KvRecordWriteFailure::ManualNotice m_writeFailure;
    QString m_broadcastText;
    int m_nDiskAlarm = 0;
    btnStatus_s m_fisheyeBtnStatus;
    RgbInfo m_rgb;
    void *m_talkHandle = nullptr;
    quintptr m_talkToken = 0;
    bool m_bRecording = false;
    bool m_bPaused = false;
    bool m_bSound = false;
    bool m_bSoundRouted = false;
    bool m_bZoom = false;
    bool m_bLeftZoom = false;
    bool m_bPlaying = false;
    // Bound by the e-map (setPreviewChannelForEMap): a reduced start and stop
    // that leave the tree's marks, the overlays and the operation log alone.
    bool m_bForMap = false;
    bool m_bTalk = false;
    bool m_bIntercom = false;
    bool m_bBroadcast = false;
    bool m_bMarksHidden = false;
    bool m_b3DPos = false;
    bool m_bZeroEnlarge = false;
    // The zero-channel state request waiting for its reply: it names this
    // window as its receiver, so it ends with the reply or with the window.
    void *m_zeroTestHandle = nullptr;
    bool m_bFisheyeOpen = false;
    bool m_bControlBarOver = false;
    int m_nFisheyeMode = kFisheyeNone;
    bool m_bResumeOnShow = false;
    // Kept its channel for the new session that replaces its device's
    // session: plays on it once that is logged in.
    bool m_bAwaitSession = false;
    // What the operator had running when the old session ended, started
    // again once the window plays on the new one: the local recording (into
    // a new file) and the broadcast on the linked IP speaker (from the plays
    // it had done).
    bool m_bRecordAgain = false;
    std::shared_ptr<BroadcastInfo> m_broadcastAgain;
    // The talk the operator was speaking in: with the device, or an
    // intercom on the linked IP speaker; opened again the same way.
    enum class TalkAgain { None, WithDevice, Intercom };
    TalkAgain m_talkAgain = TalkAgain::None;
    bool m_bFirstFrame = false;
    bool m_bStarting = false;
    bool m_bKeepProportion = false;
    QAtomicInt m_alarmSet{0};
    QList<int> m_picHandles;
    QRect m_selection;
    QRect m_RectLastZoom;
    QPoint m_pressPoint;
    QPoint m_curPoint;
    qint64 m_lastReleaseMs = -1;
    int m_nDragDirection = 0;
    int m_nPrevDisplayScale = 0;
    bool m_bDragging = false;
    DrawState m_drawState;
    static QMutex s_drawMutex;
    static QSet<PreviewVideo *> s_drawTargets;
};
