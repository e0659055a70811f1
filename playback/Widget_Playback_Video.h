#pragma once
// One playback window of the remote playback grid: the native view the
// player draws into, a title with the channel and the play time, and the
// window's play session of one channel's searched day (start, pause and
// normal play, speed ladders, seek, stop) through the device session.
#include "KvRecordWriteFailure.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Video.h"
#include "kvPlaybackTypes.h"

#include <QFrame>
#include <QJsonArray>
#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTime>

class QLabel;
class QTimer;
class devBase;
class QAbstractItemModel;
class QMimeData;
class kvChannelData;
class kvGroupData;
class Widget_Playback_Video;
class widget_playback_SmartRect;
class Widget_Playback_Controlbar;
class KvLocalRecordFileInfo;
class KvSessionWait;
class DeviceIteminfo;
struct kv_rect;

// The selection holder of one grid: the selected window, or null.
class KvIndexObject {
public:
    Widget_Playback_Video *m_pCurWnd = nullptr;
};

class Widget_Playback_Video : public QFrame {
    Q_OBJECT
public:
    // Speed codes: 1-4 slow (1/16 .. 1/2), 5 normal, 6-9 fast (2x .. 16x), 10 single frame.
    static constexpr unsigned char kNormalSpeed = 5;
    static constexpr unsigned char kSingleFrameSpeed = 10;
    // Remote playback of some P2P devices ends after five minutes.
    static constexpr int kP2pLimitMs = 300000;
    // Texts of the statuses that end a session.
    static constexpr int kMsgNoBandwidth = 1318;
    static constexpr int kMsgDevicePlayback = 1038;
    static constexpr int kMsgDecoderFailed = 1117;
    // A seek the device refused: play goes on where it was, or nothing plays.
    static constexpr int kMsgSeekRefused = 4527;
    static constexpr int kMsgSeekRefusedEnded = 4640;
    // The device did not open the recording's stream (it refused it with an
    // answer the client does not know, or the link failed).
    static constexpr int kMsgStreamNotOpened = 4641;
    // A stream that fails this many opens in a row did not open: one alone
    // passes (a device's new session may miss the first).
    static constexpr int kOpenFailuresTold = 2;
    static constexpr int kStatusMessageMs = 3000;

    Widget_Playback_Video(QWidget *parent, KvIndexObject *selection);
    ~Widget_Playback_Video() override;

    // Also titles the window "Window <index + 1>".
    void setWndIndex(int index);
    QString windowLabel() const;
    // The title's play time in the user's date-time format; the empty time
    // while nothing plays.
    QString timeLabel() const;
    // The empty time in the user's date format ("0000-00-00 00:00:00").
    static QString emptyTimeText();
    // The window embedded in the pop-up playback window is never selected
    // and reports its speeds to that window.
    void setInPopup(bool on) { m_bInPopup = on; }
    bool isInPopup() const { return m_bInPopup; }
    void setRestoreSound(bool on) { m_bRestoreSound = on; }
    bool restoreSound() const { return m_bRestoreSound; }
    int getWndIndex() const { return m_wndIndex; }
    // The time control the window shows its play position on; the positions
    // the window reports (SendChangeSmartRecordPos) go out as that control's
    // SendChangePos.
    void setTimeControl(Widget_Playback_TimeCtrl *control);
    void setChannel(kvChannelData *channel);
    kvChannelData *getChannel() const { return m_channel; }
    // The window's channel is a fisheye camera (its device says so): only
    // then has the fisheye mode picker anything to change.
    bool channelSupportsFisheye() const;
    // The stream the window's search asked for ("main stream", "sub stream").
    QString streamTypeText() const { return m_streamType; }
    void clearChannel();
    void setStartRecoedInfo(const QString &begin, const QString &end, const QString &streamType,
                            qulonglong recordType, const QJsonArray &recordTypeEx);
    // The recordings a device session is told of, clipped to the session's
    // begin and end: by default those the time line holds for the window; a
    // page whose time line shows them narrower names them as found, and one
    // whose time line shows something else (search hits) tells of none.
    void tellTimeLineRecordings();
    void tellFoundRecordings(const QList<RecordDetailRsp> &found);
    void tellNoRecordings();
    void showVideoCtrlBar(bool show) { m_ctrlBarAllowed = show; }
    // Set once a search found recordings for the window: the grid's menu and
    // the control bar act only then.
    bool keepsChannel() const { return m_ctrlBarAllowed; }
    // Selects the window (false: no window of the grid is selected); the
    // window selected before loses its sound.
    void setSelected(bool select);
    bool isSelected() const;
    // The frame of the selected window (orange) or of the others (black).
    void selected(bool on);
    // The stream number of the play request: "0" main, "1" sub, else empty.
    QString StringToInt() const;
    // The remote session's volume; 0 without one.
    int getRemoteVolume() const;
    // The part of the picture shown (normalised), straight to the player.
    void SetArea(const kv_rect *area);

    bool play();
    void stop();
    int pause(const QString &op);
    int normalPlay();
    int slower();
    int faster();
    void setVideoSpeed(unsigned char code);
    // Backwards at 2x, 4x, 8x, 16x and again 2x (devices that can).
    int reverse();
    // One picture further per press; reports speed code 10 once.
    int single();
    // Plays again a window that the page stopped to re-open it: sound back
    // on when it had sound, then a jump to where it was.
    void restorePlay();
    void setRestorePending(bool on) { m_restorePending = on; }
    // The page's normal play: the next ladder press starts at its first step.
    void setBackToNormal() { m_bBackToNormal = true; }
    bool isRestorePending() const { return m_restorePending; }
    void changeVideoPlayTime(const QTime &time);
    void clearTime();
    void setSyncPlay(bool on) { m_bSyncPlay = on; }
    // Display proportion 0 full window, 1 picture, 2 4:3, 3 16:9; a picture
    // higher than wide always keeps its own proportion.
    void swtichDisplayScale(int index);
    int displayScale() const { return m_displayScale; }
    int lastDisplayScale() const { return m_lastDisplayScale; }
    void setPortraitFrame(bool on) { m_bPortraitFrame = on; }
    // De-warping combination of the session (41: none); while it is on the
    // view's mouse turns and zooms the de-warped views.
    void setFisheyeModeRsp(int mode);
    void openFisheyeMode(bool fisheye, bool zoom);
    bool isFisheyeMode() const { return m_bFisheyeMode; }
    bool isZoomMode() const { return m_bZoom; }
    void openSound();
    void closeSound();
    void setVolume(int volume);

    bool isPlaying() const { return m_bPlaying; }
    // The window's device logged out for a new session: it keeps its
    // channel and recordings and waits for that session to play again.
    bool waitsForSession() const;
    bool isPaused() const { return m_bPause; }
    // The synchronous session pauses and resumes every window at once.
    void setPaused(bool on) { m_bPause = on; }
    bool isSoundOn() const { return m_bSoundOn; }
    bool isSingleFrame() const { return m_bSingleFrame; }
    bool wasStopped() const { return m_bStopped; }
    int reverseStep() const { return m_reverseStep; }
    QString speedLabel() const;
    QTimer *limitTimer() const { return m_limitTimer; }
    QTime restoreTime() const { return m_restoreTime; }
    int playState() const { return m_playState; }
    unsigned char speed() const { return m_speed; }
    void *playHandle() const { return m_playHandle; }
    QWidget *videoView() const { return m_video; }
    QString titleTime() const;
    // The session's own play time (the clip's start and end); the wall
    // clock when the session cannot tell it.
    QDateTime getCurRemoteTime() const;

    // ---- clip recording, snapshots, cut-out snapshot and digital zoom ----
    // Starts or stops a clip of what plays; emits updateVideoRecord.
    void record();
    bool isRecording() const { return m_bRecording; }
    QString recordFilePath() const { return m_recordFilePath; }
    // A clip that ended with the device's replaced session goes on in a new
    // file once the window plays on the new session, told (the page calls
    // it for a synchronous play it started again).
    void recordAgainOnNewSession();
    void capture();
    // Cut-out snapshot mode on or off; true keeps pauseOrStartPreview quiet.
    void videoScreenShot(bool quiet);
    void videoZoom();
    bool isScreenShotMode() const;
    QRect zoomRect() const;
    QRect zoomDragRect() const;
    QRect screenShotRect() const;
    // Per frame, from the player's draw callback (any thread).
    void drawRectForZoom();
    void drawRectForScreenShot();
    void drawzoomback(unsigned char message);
    // The cut-out picture of a rectangle of the view (tests replace the grab).
    using ShotGrab = QPixmap (*)(QWidget *view, const QRect &area);
    static void setShotGrab(ShotGrab grab);
    // The clock of the zoom's double-release rule (tests drive it).
    using MsClock = qint64 (*)();
    static void setZoomClock(MsClock clock);

    // ---- smart search, record tags and workstation files ----
    void setSmart(bool on) { m_bSmart = on; }
    void setSmartSearchEnable(bool on);
    bool isSmartSearchEnabled() const { return m_bSmartSearch; }
    bool isCanOperateSmartSearch();
    const quint32 *getSmartRegion() const;
    void updateSmartWndRect(int what);
    void moveSmartWidget();
    void updateSmartWndState();
    bool reviseSmartRecordPlay(QDateTime &now, QDateTime &jump);
    widget_playback_SmartRect *smartRect() const { return m_smartRect; }
    void AddTagPlayRecord(bool quick);
    // Asks the window's tool strip, when there is one, to drop its tag buttons.
    void removetagbtn();
    void setControlbar(Widget_Playback_Controlbar *bar);
    // Pop-up windows show the channel elsewhere.
    void hideTitleBar();
    // The tool strip lies over the window's bottom (true) or left it.
    void controlBarEnter(bool over, int height);
    bool isControlBarOver() const { return m_barOver; }
    bool isCtrlBarAllowed() const { return m_ctrlBarAllowed; }
    // The page opened the fisheye mode picker for this window.
    void setFisheyePicker(bool on) { m_bFisheyePicker = on; }
    bool isFisheyePicker() const { return m_bFisheyePicker; }
    // Workstation recordings of the window's day, drawn after the repair.
    void setLocalFiles(const QList<KvLocalRecordFileInfo> &files);
    int repairedCount() const { return m_repairedCount; }
    bool isTimeShifted() const { return m_bTimeShifted; }
    bool isDayExceeded() const { return m_bDayExceeded; }
    void clearDayExceeded() { m_bDayExceeded = false; }
    // The repaired copies the time control shows, in their order.
    QList<KvLocalRecordFileInfo> shownLocalFiles() const;
    // The window's own workstation records (valid until its files change).
    QList<KvLocalRecordFileInfo *> localFileRecords();
    QList<bool> localPlayable() const;
    // Device recordings (true) or the window's workstation files (false).
    void setPlayMode(bool remote);
    bool getPlayMode() const { return m_bRemote; }
    int localFileIndex() const { return m_localFileIndex; }

    // The tree model whose nodes a drop may name (the shared one unless set).
    void setTreeModel(QAbstractItemModel *model) { m_treeModel = model; }
    // A drop of `data` dragged from `source` (the drag's source object):
    // true when the window takes it.
    bool takeDrop(const QMimeData *data, QObject *source);

signals:
    void openDragDev(kvGroupData *group);
    // A double click outside the smart-search and fisheye modes.
    void mouseDoubleClickSignal();
    void searhRequest(kvChannelData *channel, QWidget *target, bool single);
    void changeFramPosition(Widget_Playback_Video *source, Widget_Playback_Video *target);
    void curIndexChanged(int index);
    void updateVideoSpeed(quint32 code);
    // The speed code of a window in the pop-up playback window.
    void updateFisheyeWidgetSpeed(unsigned char code);
    // stop() found a running session.
    void stopRepeatVistorPlaybackSig();
    void curWndPlayFileEnd();
    // A status of the device ended the session (end of the files, the device
    // busy with playback, a failed decoder).
    void otherClientPbNow();
    // The window let go of its channel because the device logged out.
    void updatePbPlayState();
    // The device's session ended for a new one: the window ended its play
    // (`played`: it was playing) and waits, keeping its channel; then the
    // new session is logged in and the window plays again where it was
    // (in synchronous play the page starts the windows together).
    void sessionEnded(bool played);
    void sessionBack();
    void updateVideoSound(bool on);
    void openFisheye();
    void updateVideoRecord(bool on);
    void pauseOrStartPreview(bool on);
    void sendSetScreenShotorZoom(int what);
    void sendvideomsg(unsigned char message);
    void repairFileFinish();
    void exceedDay();
    void AddTagSig();
    // The smart-search overlay came up with a session (true) or went with it.
    void SmartPlaySig(bool shown);
    // The play position to show on the time control after the window jumped
    // (over the gaps between smart-search hits, or to the start of the next
    // workstation file).
    void SendChangeSmartRecordPos(QTime tm, int wndIndex, bool mouse);

public slots:
    void SetTitelTime();
    // true: Qt paints the view; false: the player renders into it.
    void SwitchPainter(bool PaintLoading);
    void stopPlayBackStream(quint64 devID, qint32 chNo);
    void setSyncPlaySpeed(const QString &label);
    void recvvideomsg(unsigned char message);
    void resetTimeCtrlBarRespone();
    void repairToUISlot();

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    devBase *device() const;
    int SetVideoPlayMode(const QString &operation);
    int sendSpeed(int code);
    void reportSpeed(unsigned char code);
    bool startedPlaying();
    void clearData();
    void onLimitTimeout();
    bool needsP2pLimit() const;
    bool smartOverlayShown() const;
    void fitSmartOverlay();
    QPoint setPaintPos(const QPoint &windowPoint) const;
    void sendFisheyeMouse(QEvent *event);
    void handleZoomEvent(QEvent *event);
    void handleShotEvent(QEvent *event);
    void sendViewArea(float left, float top, float right, float bottom);
    void drawRectOf(bool zoom);
    void installDrawing(bool on);
    void waitForNewSession(DeviceIteminfo *device);
    void playOnNewSession();
    // Ends the running clip; its row takes the span the closed file holds.
    // A clip the player could not write any more has no saved notice.
    void endClip(bool writeFailed);
    // The player's "file write failed" for the clip's file (a full disk).
    void clipWriteFailed();
    static void drawCallback(void *info, void *user);
    void toolsSessionChanged(bool started);
    void dropLocalFiles();
    void resetSmartFollow();
    int localVendor() const;
    QByteArray localPlayRequest() const;
    void *startLocalSession();
    int sessionPlayMode(const QByteArray &text);
    void seekLocal(const QDateTime &target);
    bool localTitleTime(QDateTime &now, QDateTime &fileStart);
    // The session's current play time (and, locally, the current file's
    // start); false when the session cannot tell it now.
    bool sessionTime(QDateTime &t, QDateTime &fileStart);
    void showTitleTime(const QDateTime &t);
    void onLocalStatus(const QString &status);
    void onRemoteStatus(const QString &status);
    void showStatusMessage(int id);
    void endByStatus();
    void deleteToolsState();
    QDateTime titleDateTime() const;

    int m_wndIndex = 0;
    KvIndexObject *m_selection;
    QPointer<Widget_Playback_TimeCtrl> m_timeCtrl;
    kvChannelData *m_channel = nullptr;
    Widget_Video *m_video = nullptr;
    QLabel *m_windowLabel = nullptr;
    QLabel *m_title = nullptr; // the play time ("datetime")
    QLabel *m_speedLabel = nullptr;
    QTimer *m_titleTimer = nullptr;
    void *m_playHandle = nullptr;
    devBase *m_dev = nullptr;
    QString m_beginTime;
    QString m_endTime;
    enum class ToldRecordings { TimeLine, Found, None };
    ToldRecordings m_toldRecordings = ToldRecordings::TimeLine;
    QList<RecordDetailRsp> m_foundRecordings;
    // The player went on with the next workstation file by itself.
    bool m_bFileSwitched = false;
    QString m_streamType;
    qulonglong m_recordType = 0;
    QJsonArray m_recordTypeEx;
    bool m_bPlaying = false;
    bool m_bPause = false;
    bool m_bSyncPlay = false;
    bool m_bSoundOn = false;
    bool m_bBackToNormal = false;
    bool m_bSingleFrame = false;
    bool m_bStopped = false;
    bool m_bRestoreSound = false;
    bool m_bInPopup = false;
    bool m_restorePending = false;
    int m_reverseStep = 0;
    bool m_bFisheyeMode = false;
    bool m_bZoom = false;
    bool m_bPortraitFrame = false;
    // Opens of the stream that failed in a row (a success starts again); a
    // stream that did not open is told once per session.
    int m_openFailures = 0;
    bool m_streamFailTold = false;
    int m_displayScale = 0;
    int m_lastDisplayScale = 0;
    QPoint m_zoomStart;
    QPoint m_zoomEnd;
    QTimer *m_limitTimer = nullptr;
    bool m_ctrlBarAllowed = false;
    int m_playState = 0;
    unsigned char m_speed = kNormalSpeed;
    int m_slowStep = kNormalSpeed;
    int m_fastStep = kNormalSpeed;
    QTime m_restoreTime;
    // Across a new session of the device: the wait, and what played (the
    // second reached, paused or not, with sound or not).
    KvSessionWait *m_sessionWait = nullptr;
    bool m_resumeOnSession = false;
    QTime m_resumeTime;
    bool m_resumePaused = false;
    bool m_resumeSound = false;
    bool m_recordAgain = false;
    QString m_playTime;
    QAbstractItemModel *m_treeModel = nullptr;
    QPoint m_pressPoint;

    // Zoom and cut-out state: the GUI thread writes it and the player's draw
    // callback reads it, both under m_drawLock.
    mutable QMutex m_drawLock;
    QRect m_zoomDragRect;
    QRect m_zoomRect;
    bool m_bScreenShot = false;
    QRect m_RectForScreenShot;
    QSize m_drawViewSize;
    void *m_drawHandle = nullptr;
    devBase *m_drawDev = nullptr;
    bool m_drawLocal = false;   // the session plays local files
    int m_drawVendor = 0;       // their vendor
    QPoint m_shotStart;
    QPoint m_shotEnd;
    bool m_bShotPressed = false;
    bool m_bLeftPressed = false;
    qint64 m_lastReleaseMs = -1;
    bool m_bRecording = false;
    QString m_recordFilePath;
    QString m_recordPicPath;
    KvRecordWriteFailure::ManualNotice m_writeFailure;

    bool m_bSmart = false;
    bool m_bSmartSearch = false;
    widget_playback_SmartRect *m_smartRect = nullptr;
    QTimer *m_smartTimer = nullptr;
    struct SmartFollowState;
    SmartFollowState *m_smartFollow = nullptr;
    struct LocalFilesState;
    LocalFilesState *m_local = nullptr;
    QPointer<Widget_Playback_Controlbar> m_ctrlBar;
    bool m_barOver = false;
    bool m_bFisheyePicker = false;
    bool m_bRemote = true;
    int m_localFileIndex = 0;
    int m_repairedCount = 0;
    bool m_bTimeShifted = false;
    bool m_bDayExceeded = false;
};
