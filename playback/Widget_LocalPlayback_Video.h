#pragma once
// One playback window of the local playback page: it plays the record files
// that the workstation recorded for one channel. The page's searches fill
// its file list; the window checks and repairs the files, draws their spans
// on its row of the time line and plays them through the session layer's
// local-play calls, whose status reports come back as posted events. Tools
// (digital zoom, fisheye mouse control, clip, capture, drag and drop) are in
// Widget_LocalPlayback_Video_tools.cpp.
#include "KvLocalRecordFileInfo.h"
#include "KvRecordWriteFailure.h"
#include "kvLocalPlayZoom.h"
#include "Widget_Video.h"
#include "kvPlaybackTypes.h"
#include "kv_sdk_wrapper.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QMimeData;
class QTimer;
class Widget_LocalPlayback_Controlbar;
class Widget_LocalPlayback_TimeCtrl;
class Widget_LocalPlayback_Video;
class kvChannelData;
class kvGroupData;
class repairRecFile;

// The selected window of the page, shared by the page and its windows.
class KvLocalIndexObject {
public:
    Widget_LocalPlayback_Video *m_pCurWnd = nullptr;
};

class Widget_LocalPlayback_Video : public QFrame {
    Q_OBJECT
public:
    static constexpr int kNormalSpeed = 5;
    // MIME type of a dragged playback window.
    static const char *const kWindowMime;

    Widget_LocalPlayback_Video(QWidget *parent, KvLocalIndexObject *index);
    ~Widget_LocalPlayback_Video() override;

    void setWndIndex(int i);
    int getWndIndex() const { return m_nWndIndex; }
    void setTimeControl(Widget_LocalPlayback_TimeCtrl *timeCtrl) { m_pTimeCtrl = timeCtrl; }
    void setCurChannel(kvChannelData *channel);
    kvChannelData *getChannel() const { return m_pChannel; }
    void setSearchTimeInterval(const QDateTime &begin, const QDateTime &end);
    int getRecFileCount() const { return m_nRecFileCount; }
    QList<KvLocalRecordFileInfo *> getRecordFileLs() const { return m_lstRecFiles; }
    // The list the page's searches fill (owned by the window).
    QList<KvLocalRecordFileInfo *> *recordFileList() { return &m_lstRecFiles; }
    void resetRecordFileLs();
    bool isSelectWnd() const;

    void play(bool sync);
    void stop();
    void stopOpert();
    void clearData();
    int normalPlay();
    void pause(const QString &op);
    void single();
    void setVideoSpeed(unsigned char step);
    int setSpeedOrder();
    int setSpeedOrderEx(bool faster);
    int slower();
    int faster();
    void changeVideoPlayTime(const QTime &t);
    bool isVaildSeekTime(const QTime &t) const;
    QDateTime getDevLocalTime() const;
    void openSound();
    void closeSound();
    int setVolume(int v);
    void setSelected(bool on);
    void selected(bool on);
    void controlBarEnter(bool shown, int height);
    void openFisheyeMode();
    void setFisheyeModeRecInfo(const QList<KvLocalRecordFileInfo *> &files);
    void restorePlay();
    int setFisheyeModeRsp(kvFISHEYE_COMB_TYPE_E mode);

    // Tools.
    // A drop of a window of this page (swap) or of a group or channel of
    // this process's tree view; false for anything else.
    bool takeDrop(const QMimeData *data, QObject *source);
    void zoom();
    void record();
    void capture();

    QString speedText() const;
    QString titleTime() const;
    Widget_Video *videoSurface() const { return m_pVideo; }
    Widget_LocalPlayback_Controlbar *controlBar() const { return m_pControlBar; }

    // The colour and type bits of a record type on the time line.
    static _recfile_info_t timeLineRecord(const KvLocalRecordFileInfo &file, bool mirad);
    // The picture file of a clip: the clip's file name with ".png" as its
    // suffix, in the clip's folder; empty for an empty clip name.
    static QString clipPictureName(const QString &clipFile);
    // The zoomed part of the picture in surface pixels; null: the whole one.
    QRect zoomRegion() const { return m_zoomDrag.zoom(); }

    // State the page reads and writes (see the page).
    int m_nFactoryType = 0;
    int m_nBarHeight = 30;
    bool m_bBarShown = false;
    int m_nSpeed = kNormalSpeed;
    int m_nSlowStep = kNormalSpeed;
    int m_nFastStep = kNormalSpeed;
    int m_nPlayState = 0;
    bool m_bSpeedRestart = false;
    bool m_bSync = false;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bRecording = false;
    bool m_bZoom = false;
    bool m_bSoundOn = false;
    bool m_bHasRecords = false;
    bool m_bFisheyeMouse = false;
    bool m_bFisheyePanel = false;
    bool m_bSingleFrame = false;
    bool m_bRestorePending = false;
    bool m_bDragSearch = false;
    bool m_bSavedSound = false;
    void *m_hPlay = nullptr;
    QPoint m_ptPress;
    QPoint m_ptLast;
    QPoint m_ptDragStart;
    QString m_strCurTime;
    QString m_strClipPicture;
    QString m_strClipFile;
    QString m_strRestoreTime;
    QString m_strLastSeek;
    QString m_strFrameKind;

    // Called on the player's render thread after each frame: draws the zoom
    // drag rectangle from the state handed over under the lock.
    void drawZoomOverlay();

signals:
    void openDragDev(kvGroupData *group);
    void curIndexChanged(int index);
    void updateVideoSound(bool on);
    void updateVideoSpeed(unsigned char step);
    void mouseDoubleClickSignal();
    void updateVideoRecord(bool on);
    void curWndPlayFileEnd();
    void doDragSearchPlay(int index);
    void dragSearhRequest(kvChannelData *channel, int index);
    void repairFileFinish();
    void fisheyeModeFrameChanged();
    void changeFramPosition(Widget_LocalPlayback_Video *source, Widget_LocalPlayback_Video *target);
    void sendlocalplaymsgsig(unsigned char code);

public slots:
    void resetTimeCtrlBarRespone();
    void repairToUISlot();
    void setSyncPlaySpeed(const QString &text);
    void stopLocalPlayBackStream(quint64 deviceId, qint32 channel);
    void recvlocalplaymsgsig(unsigned char code);
    void SetTitelTime();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int sendMode(const QString &operation);
    void setSoundOn(bool on);
    void onSpanRepaired(const QList<KvLocalRecordFileInfo> &rows);
    void zoomEvent(QEvent *event);
    void fisheyeEvent(QEvent *event);
    // Hands the zoom state to the render thread.
    void publishZoom();
    void showMessage(const QString &text, bool success, int kind) const;
    // Ends the running clip; its row takes the span the closed file holds.
    // A clip the player could not write any more has no saved notice.
    void endClip(bool writeFailed);
    // The player's "file write failed" for the clip's file (a full disk).
    void clipWriteFailed();

    int m_nRecFileCount = 0;
    int m_nWndIndex = 0;
    kvLocalPlayZoom m_zoomDrag;
    QDateTime m_dtSearchBegin;
    QDateTime m_dtSearchEnd;
    QList<KvLocalRecordFileInfo *> m_lstRecFiles;
    kvChannelData *m_pChannel = nullptr;
    KvLocalIndexObject *m_pIndex = nullptr;
    Widget_LocalPlayback_TimeCtrl *m_pTimeCtrl = nullptr;
    repairRecFile *m_pRepair = nullptr;
    Widget_LocalPlayback_Controlbar *m_pControlBar = nullptr;
    KvRecordWriteFailure::ManualNotice m_writeFailure;
    QTimer *m_pTitleTimer = nullptr;
    Widget_Video *m_pVideo = nullptr;
    QLabel *m_labWindow = nullptr;
    QLabel *m_labDateTime = nullptr;
    QLabel *m_labSpeed = nullptr;

    kvZoomHandOver m_zoomShare;
};
