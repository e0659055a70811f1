#pragma once
// One playback window of the remote playback grid: the native view the
// player draws into, a title with the channel and the play time, and the
// window's play session of one channel's searched day (start, pause and
// normal play, speed ladders, seek, stop) through the device session.
#include "Widget_Playback_TimeCtrl.h"

#include <QFrame>
#include <QJsonArray>
#include <QPointer>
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

    Widget_Playback_Video(QWidget *parent, KvIndexObject *selection);
    ~Widget_Playback_Video() override;

    void setWndIndex(int index) { m_wndIndex = index; }
    int getWndIndex() const { return m_wndIndex; }
    void setTimeControl(Widget_Playback_TimeCtrl *control) { m_timeCtrl = control; }
    void setChannel(kvChannelData *channel);
    kvChannelData *getChannel() const { return m_channel; }
    // The stream the window's search asked for ("main stream", "sub stream").
    QString streamTypeText() const { return m_streamType; }
    void clearChannel();
    void setStartRecoedInfo(const QString &begin, const QString &end, const QString &streamType,
                            qulonglong recordType, const QJsonArray &recordTypeEx);
    void showVideoCtrlBar(bool show) { m_ctrlBarAllowed = show; }
    void setSelected(bool selected);
    bool isSelected() const;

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
    void clearTime() { m_restoreTime = QTime(); }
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
    bool isPaused() const { return m_bPause; }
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

    // The tree model whose nodes a drop may name (the shared one unless set).
    void setTreeModel(QAbstractItemModel *model) { m_treeModel = model; }
    // A drop of `data` dragged from `source` (the drag's source object):
    // true when the window takes it.
    bool takeDrop(const QMimeData *data, QObject *source);

signals:
    void openDragDev(kvGroupData *group);
    void searhRequest(kvChannelData *channel, QWidget *target, bool single);
    void changeFramPosition(Widget_Playback_Video *source, Widget_Playback_Video *target);
    void curIndexChanged(int index);
    void updateVideoSpeed(quint32 code);
    void curWndPlayFileEnd();
    void updateVideoSound(bool on);
    void openFisheye();

public slots:
    void SetTitelTime();
    void setSyncPlaySpeed(const QString &label);

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    devBase *device() const;
    int SetVideoPlayMode(const QString &operation);
    int sendSpeed(int code);
    void clearData();
    void updateFrame();
    void onLimitTimeout();
    bool needsP2pLimit() const;
    void sendFisheyeMouse(QEvent *event);

    int m_wndIndex = 0;
    KvIndexObject *m_selection;
    QPointer<Widget_Playback_TimeCtrl> m_timeCtrl;
    kvChannelData *m_channel = nullptr;
    QWidget *m_video = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_speedLabel = nullptr;
    QTimer *m_titleTimer = nullptr;
    void *m_playHandle = nullptr;
    devBase *m_dev = nullptr;
    QString m_beginTime;
    QString m_endTime;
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
    bool m_restorePending = false;
    int m_reverseStep = 0;
    bool m_bFisheyeMode = false;
    bool m_bZoom = false;
    bool m_bPortraitFrame = false;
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
    QString m_playTime;
    QAbstractItemModel *m_treeModel = nullptr;
    QPoint m_pressPoint;
};
