#pragma once
// The local playback page: the operator checks channels in the device tree,
// sees in the calendar which days hold recordings of the workstation, searches
// a day and plays the found files in a grid of up to 16 windows with a time
// line, speed steps, synchronous play, sound and clips, and exports files.
// Searches: Widget_LocalPlayback_search.cpp; play controls:
// Widget_LocalPlayback_ctrl.cpp; the window grid: Widget_LocalPlayback_grid.cpp.
#include "KvLocalRecordFileInfo.h"
#include "Widget_LocalPlayback_Video.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QTime>
#include <QVector>

#include <functional>

class KvBaseToolBox;
class KvCalendar;
class KvClientSvgPushBtn;
class KvTreeView;
class KvVideoScreenLayoutManager;
class KvVideoScreenLayoutMenu;
class KvVolumeWidget;
class QAction;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class Widget_LocalPlayback_Controlbar;
class Widget_LocalPlayback_Fisheye;
class Widget_LocalPlayback_TimeCtrl;
class Widget_LocalPlayback_Videos;
class Widget_Playback_PlayControl;
class CheckComboBox;
class kvBaseLineEdit;
class kvChannelData;
class kvGroupData;
class kvPBBackupRecordModel;
class kvRecordTYpeWidget;
class kvTreeModelProxy;
class kvWaitingDialog;
class periodDateTimeEdit;

class Widget_LocalPlayback : public QFrame, public KvLocalIndexObject {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 2;
    // Record types of the searches: the index's continuous and the manual ones.
    static constexpr qint64 kIndexRecords = 100;
    static constexpr qint64 kManualRecords = 200;
    // Event of the end of a synchronous playback.
    static constexpr int kSyncEndEvent = 1049;

    // windowCount <= 0: GlobalArg::supportPlayBackWnd() (16 when unset).
    explicit Widget_LocalPlayback(QWidget *parent = nullptr, int windowCount = 0);
    ~Widget_LocalPlayback() override;

    void openOrCloseVideoForPageChange(bool leave);
    void stopAllPlayBack(bool clear);
    void closeVideos();
    bool isVideoPlaying() const;
    Widget_LocalPlayback_Video *getPlaybackWndByIndex(int i) const;
    int getPlaybackWnd(int i) const;
    int getVideoWndRecordFiles() const;

    // Searches.
    void searchFileByDay();
    void stopSearchFileByDay();
    void setRecordFlags(quint64 mask);

    // Grid.
    void SetScreenLayout(int layout);
    void setDragVideoLayout(int position);
    int currentLayout() const { return m_nCurLayout; }
    int windowCount() const { return m_nWndCount; }
    const QVector<Widget_LocalPlayback_Video *> &windows() const { return m_windows; }
    QVector<int> layoutWindowCounts() const { return m_layoutCounts; }

    // For the shell and tests.
    Widget_LocalPlayback_TimeCtrl *timeLine() const { return m_pTimeCtrl; }
    Widget_LocalPlayback_Videos *grid() const { return m_pVideos; }
    Widget_LocalPlayback_Controlbar *windowControlBar() const { return m_pWndBar; }
    Widget_LocalPlayback_Fisheye *fisheyePanel() const { return m_pFisheye; }
    QStackedWidget *videoStack() const { return m_pVideosStackedWidget; }
    KvCalendar *calendar() const;
    periodDateTimeEdit *timeSpan() const { return m_dataTimeEdit; }
    KvTreeView *treeView() const { return m_pTreeView; }
    kvTreeModelProxy *proxy() const { return m_pProxy; }
    KvVolumeWidget *volumePopup() const { return m_pVolume; }
    kvRecordTYpeWidget *recordTypePopup() const { return m_pRecordType; }
    QPushButton *searchButton() const { return m_pBtnSearch; }
    KvClientSvgPushBtn *button(const char *objectName) const;
    QMap<quint64, quint64> monthMasks() const { return m_monthMasks; }
    unsigned playState() const { return m_nPlayState; }
    bool isSync() const { return m_bSync; }
    void *syncHandle() const { return m_hSync; }
    int fastStep() const { return m_nFastStep; }
    int slowStep() const { return m_nSlowStep; }
    // The checked channels; tests replace the tree's list (null: the tree's).
    using CheckedSource = std::function<QList<kvChannelData *>()>;
    void setCheckedChannelSource(CheckedSource source) { m_checkedSource = std::move(source); }
    // Whether the user may play a channel back; tests replace the rights.
    using RightCheck = std::function<bool(kvChannelData *)>;
    void setRightCheck(RightCheck check) { m_rightCheck = std::move(check); }
    // The record types of the searches (null: the record type pop-up's).
    using TypeSource = std::function<QList<qint64>()>;
    void setRecordTypeSource(TypeSource source) { m_typeSource = std::move(source); }
    // The backup list that runs accepted exports (not owned; null: none).
    void setBackupModel(kvPBBackupRecordModel *model) { m_backupModel = model; }
    bool isSearching() const { return m_bSearching; }

signals:
    void updateSyncSpeed(const QString &text);
    void resetTimeCtrlBarRequest();
    void mySignal();

public slots:
    void mySlot();
    void playVideo();
    void stopVideo();
    void playOrPause();
    void FullScreen();
    void fasterVideo();
    void slowerVideo();
    void playAllVideo();
    void stopAllVideo();
    void mouseDoubleRes();
    void showLayoutMenu();
    void updateSpeed(unsigned char step);
    void layoutMenuResponse(int layout);
    void curIndexChangedRes(int index);
    void changePlayPos(const QTime &time, int index);
    void onBtnPlaySingleClicked();
    void onBtnPlayControlClicked();
    void localPbMonthSearchReqslot(kvChannelData *channel, bool checked);
    void syncCurrentPlaybackVideo(const QModelIndex &index);
    void normalPlayVideo();
    void onBtnSoundClicked();
    void setSoundResp(bool on);
    void setSoundButtonOff();
    void setVolumeResp(int volume);
    void setPlayOrPauseState(bool playing, unsigned state);
    void playDragVideo(int index);
    void quitFisheyeMode();
    void onBtnFisheyeClicked();
    void onBtnDownloadClicked();
    void openDragDevResp(kvGroupData *group);
    void changeFramPositionRsp(Widget_LocalPlayback_Video *dragged, Widget_LocalPlayback_Video *target);
    void onBtnSearchClicked();
    void searchCalendarRecFilesByMonth();
    void SearchFilter();
    void OnBtnShowOrHide();
    void dragSearhRespone(kvChannelData *channel, int index);
    void localPbMonthSearchRespone(kvChannelData *channel, bool checked);
    void onSyncSwitch();
    void setVideoWndSpeed(unsigned char step);
    int setSyncSpeedOrder(bool faster);
    void pauseVideo(const QString &operation);
    void setControlBtnEnable(bool enable);
    void updateSpeedIcon(unsigned char step);
    void setSoundForPlay(Widget_LocalPlayback_Video *window = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateWidget();
    void CreateLayout();
    void InitWindows();
    void CreateConnection();
    void wireWindow(Widget_LocalPlayback_Video *w);
    void syncPlayBackGroupTree(Widget_LocalPlayback_Video *w);
    QList<kvChannelData *> checkedChannels() const;
    QList<qint64> recordTypes() const;
    bool mayPlayBack(kvChannelData *channel) const;
    // The searches of one channel into one window, added to the answers
    // awaited; returns how many were started (0: none answers).
    int searchChannelFiles(kvChannelData *channel, Widget_LocalPlayback_Video *w, const QDateTime &begin,
                           const QDateTime &end);
    // A new day search: no answer awaited, nothing found yet.
    void resetSearch();
    // The window a dropped channel is searched into; null (with the message
    // of a missing right) when the channel is refused.
    Widget_LocalPlayback_Video *dropTarget(kvChannelData *channel, int index) const;
    // The whole day of a dropped channel into its window; the searches started.
    int searchDropped(kvChannelData *channel, Widget_LocalPlayback_Video *w);
    void displayNoPermissionChInfo();
    void message(const QString &text) const;
    void message(int id) const;
    void startWait();
    void stopWait();
    void onSearchFinished();
    void onSyncClock();
    void onGridPlayStateChange(bool playing);
    void onWindowFinished();
    void downloadRecordByFile(Widget_LocalPlayback_Video *w, const QList<KvLocalRecordFileInfo *> &files);
    QString syncCommandText(int step) const;
    int sendSyncMode(const QString &operation);

    int m_nWndCount = 16;
    int m_nCurLayout = -1;
    int m_nRememberedLayout = 0;
    int m_nExpected = 0;
    int m_nReceived = 0;
    int m_nExpectedFinish = 0;
    int m_nSearchedWindows = 0;
    bool m_bSearching = false;
    int m_nFastStep = 6;
    int m_nSlowStep = 4;
    unsigned m_nPlayState = 0;
    bool m_bSpeedRestart = false;
    bool m_bSync = false;
    bool m_bGridFullScreen = false;
    QString m_strNoPermission;
    QVector<int> m_layoutCounts;
    QList<void *> m_syncHandles;
    QTimer *m_pSyncTimer = nullptr;
    void *m_hSync = nullptr;
    kvTreeModelProxy *m_pProxy = nullptr;
    KvTreeView *m_pTreeView = nullptr;
    KvVideoScreenLayoutMenu *m_pLayoutMenu = nullptr;
    Widget_LocalPlayback_Videos *m_pVideos = nullptr;
    Widget_LocalPlayback_Controlbar *m_pWndBar = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    KvVideoScreenLayoutManager *m_pLayoutManager = nullptr;
    Widget_LocalPlayback_TimeCtrl *m_pTimeCtrl = nullptr;
    Widget_Playback_PlayControl *m_pPlayControl = nullptr;
    Widget_LocalPlayback_Video *m_pFisheyeWnd = nullptr;
    Widget_LocalPlayback_Fisheye *m_pFisheye = nullptr;
    QVector<Widget_LocalPlayback_Video *> m_windows;
    QMap<quint64, quint64> m_monthMasks;
    QList<KvLocalRecordFileInfo> m_monthManualFiles;
    // Window of each channel of the running day search, by channel id.
    QMap<quint64, QPointer<Widget_LocalPlayback_Video>> m_searchTargets;
    // Windows of the ending search whose finish report is still awaited.
    QList<Widget_LocalPlayback_Video *> m_finishing;
    QAction *m_pFilterAction = nullptr;
    kvRecordTYpeWidget *m_pRecordType = nullptr;
    KvVolumeWidget *m_pVolume = nullptr;
    QTimer *m_pLeftTimer = nullptr;
    kvWaitingDialog *m_pWaiting = nullptr;
    kvPBBackupRecordModel *m_backupModel = nullptr;
    CheckedSource m_checkedSource;
    RightCheck m_rightCheck;
    TypeSource m_typeSource;

    // Form.
    QFrame *m_pLayoutLeft = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    KvBaseToolBox *m_pLeftFrame = nullptr;
    QLabel *m_label = nullptr;
    CheckComboBox *combo_RecordType = nullptr;
    QPushButton *othersButton = nullptr;
    QLabel *m_LabTime = nullptr;
    periodDateTimeEdit *m_dataTimeEdit = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QToolButton *m_pBtnShow = nullptr;
    QStackedWidget *m_pVideosStackedWidget = nullptr;
    QFrame *m_pControlBar = nullptr;
    KvClientSvgPushBtn *m_pBtnDownload = nullptr;
    KvClientSvgPushBtn *mode = nullptr;
    KvClientSvgPushBtn *m_pBtnPlay = nullptr;
    KvClientSvgPushBtn *m_pBtnStop = nullptr;
    KvClientSvgPushBtn *m_pBtnPlayControl = nullptr;
    KvClientSvgPushBtn *m_pBtnSlower = nullptr;
    KvClientSvgPushBtn *m_pBtnFaster = nullptr;
    KvClientSvgPushBtn *m_pBtnPlaySingle = nullptr;
    KvClientSvgPushBtn *m_pBtnSound = nullptr;
    KvClientSvgPushBtn *m_pBtnPlayAll = nullptr;
    KvClientSvgPushBtn *m_pBtnStopAll = nullptr;
    KvClientSvgPushBtn *m_pBtnFisheye = nullptr;
    KvClientSvgPushBtn *m_pBtnLayoutMenu = nullptr;
    KvClientSvgPushBtn *m_pBtnFullScreen = nullptr;
};
