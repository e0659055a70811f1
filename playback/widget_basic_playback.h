#pragma once
// The basic remote playback page: the channel tree with playback check
// boxes, a calendar that marks the days with recordings (month searches of
// the checked channels), the day search that fills each window's record
// bars, the grid of playback windows with its control bar, and the time
// line under it whose releases seek the windows.
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordFileInfo.h"
#include "Widget_Playback_Video.h"
#include "kvBackupInputs.h"
#include "kvRecordBars.h"

#include <QDate>
#include <QJsonArray>
#include <QMap>
#include <QPair>
#include <QVector>
#include <QWidget>

#include <functional>

class KvCalendar;
class QModelIndex;
class QMouseEvent;
class KvVolumeWidget;
class KvSwitchScale;
class KvFisheyeModeWidget;
class Dialog_Base;
class KvVideoScreenLayoutMenu;
class KvClientSvgPushBtn;
class KvPlayBackModelDelege;
class KvTreeView;
class QGridLayout;
class KvVideoScreenLayoutManager;
class QCheckBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class kvBaseLineEdit;
class QStackedWidget;
class QTimer;
class Widget_Playback_PlayControl;
class Widget_Playback_SearchConfig;
class Widget_Playback_TimeCtrl;
class Widget_Playback_Controlbar;
class Widget_Playback_Videos;
class kvChannelData;
class kvGroupData;
class kvTreeModelProxy;
class devBase;
class DeviceIteminfo;

// One search sent to a device (month or day), owned by the page.
struct KvPlaybackSearch {
    int wndIndex = 0;
    quint64 channelKey = 0;
    QDate date;
    quint64 deviceId = 0;
    uint recordType = 0;
    QJsonArray recordTypes;
    QString recordTypeNames;
};

class widget_basic_playback : public QWidget, public KvIndexObject {
    Q_OBJECT
public:
    // windowCount <= 0: GlobalArg::supportPlayBackWnd() (16 when unset).
    explicit widget_basic_playback(QWidget *parent = nullptr, int windowCount = 0);
    ~widget_basic_playback() override;

    // Search kinds.
    enum { MonthSearch = 0, ButtonDaySearch = 1, DropDaySearch = 2 };

    int windowCount() const { return m_windows.size(); }
    Widget_Playback_Video *window(int index) const { return m_windows.value(index); }
    Widget_Playback_TimeCtrl *timeControl() const { return m_timeCtrl; }
    KvCalendar *calendar() const { return m_calendar; }
    Widget_Playback_Videos *videos() const { return m_videos; }
    Widget_Playback_Controlbar *windowControlBar() const { return m_ctrlBar; }
    KvTreeView *treeView() const { return m_tree; }
    QPushButton *searchButton() const { return m_btnSearch; }
    KvClientSvgPushBtn *playButton() const { return m_btnPlay; }
    KvClientSvgPushBtn *stopButton() const { return m_btnStop; }
    KvClientSvgPushBtn *fasterButton() const { return m_btnFaster; }
    KvClientSvgPushBtn *slowerButton() const { return m_btnSlower; }
    KvClientSvgPushBtn *syncButton() const { return m_btnSync; }
    KvClientSvgPushBtn *reverseButton() const { return m_btnReverse; }
    KvClientSvgPushBtn *singleButton() const { return m_btnPlaySingle; }
    KvClientSvgPushBtn *soundButton() const { return m_btnSound; }
    KvVolumeWidget *volumePopup() const { return m_volume; }
    QWidget *controlBar() const { return m_controlBar; }
    KvClientSvgPushBtn *switchScaleButton() const { return m_btnSwitchScale; }
    KvSwitchScale *switchScalePopup() const { return m_switchScale; }
    int displayScale() const { return m_scale; }
    // The fisheye dialog with the mode picker.
    Dialog_Base *fisheyeDialog() const { return m_fisheyeDialog; }
    KvFisheyeModeWidget *fisheyePicker() const { return m_fisheyePicker; }
    KvClientSvgPushBtn *fisheyeButton() const { return m_btnFisheye; }
    Widget_Playback_PlayControl *speedBar() const { return m_speedBar; }
    Widget_Playback_SearchConfig *searchConfig() const { return m_searchConfig; }
    QPushButton *searchConfigButton() const { return m_btnSearchConfig; }
    int playState() const { return m_playState; }
    bool isSyncMode() const { return m_syncMode; }
    void *syncSession() const { return m_syncSession; }
    int currentLayout() const { return m_curLayout; }
    // The layout button and its menu (null below 5 windows).
    KvClientSvgPushBtn *layoutButton() const { return m_btnLayoutMenu; }
    KvVideoScreenLayoutMenu *layoutMenu() const { return m_layoutMenu; }
    // The window grid: a top-level window of its own while shown full screen.
    Widget_Playback_Videos *videoGrid() const { return m_videos; }
    // The program closes: a full-screen grid goes back into the page, so no
    // window of it outlives the main window.
    void closeVideos();
    // Span of the day search, "hh:mm:ss" (the options panel's time fields).
    void setSearchSpan(const QString &begin, const QString &end);
    int outstandingSearches() const { return m_searches.size(); }
    // Where the checked channels come from: the device tree's playback
    // check boxes unless another list is given (null restores the tree).
    void setCheckedChannelSource(std::function<QList<kvChannelData *>()> source)
    {
        m_channelSource = std::move(source);
    }

    // Device-login mode: one check box per channel of the login device
    // (the device of the direct device login unless given).
    void addDevLoginChannels(DeviceIteminfo *device = nullptr);
    bool isCheckBoxMode() const { return m_checkBoxMode; }
    const QVector<QCheckBox *> &channelBoxes() const { return m_channelBoxes; }
    kvChannelData *getDevLoginChannel(int index) const;
    QList<kvChannelData *> getDevLoginCkChannel() const;
    kvBaseLineEdit *channelFilter() const { return m_filter; }
    kvTreeModelProxy *treeProxy() const { return m_proxy; }

    bool HasRecordFiles() const;
    bool VideoisPlaying() const;
    QString noAuthorityText() const;
    // Months search of every checked channel (no waiting dialog).
    void searchCalendarRecFilesByMonth();
    void searchRecFilesByMonth(kvChannelData *channel, bool clear = true);
    bool search(kvChannelData *channel, int wndIndex, const QString &streamText);
    void SetScreenLayout(int layout);

    // Clip cut and download (widget_basic_playback_download.cpp).
    KvClientSvgPushBtn *clipButton() const { return m_btnClipVideo; }
    KvClientSvgPushBtn *downloadButton() const { return m_btnDownload; }
    void downloadRecordByFile(Widget_Playback_Video *window, QList<_recfile_info_t> *files, void *session);
    // Record files kept on the workstation: the chosen ones are copied.
    void downloadRecordByFile(Widget_Playback_Video *window, QList<KvLocalRecordFileInfo *> files);
    bool isClipMode() const { return m_clipMode; }
    QString getChannelstream(int wndIndex) const;
    kvChannelData *getVideoChannel(int wndIndex) const;
    // The position in the window list of the window with that index; -1 when none has it.
    int getPlaybackWnd(int wndIndex) const;
    // The record files on the time line row of the window, of the selected one when null.
    int getCurVideoWndRecordFiles(Widget_Playback_Video *window) const;
    // A status callback of the device layer (text, the page): all playback
    // stops, later, on the page's own thread.
    static void callback(const char *param, void *page);
    void downloadRecordByTime(QVector<KvDownload_Cut> cuts);
    // Record source: device recordings (true) or the workstation's (false).
    void setPlaybackState(bool remote);
    bool isRemoteSource() const { return m_remoteSource; }
    KvClientSvgPushBtn *recordSourceButton() const { return m_btnPlayBackMode; }

signals:
    void SendBackupByTimeCutSig(QMap<QString, KvDownload_Cut> cuts, bool encrypt);
    void SendBackupByFileSig(kvChannelData *channel, QMap<QString, _recfile_info_t> files, void *session,
                             bool encrypt);
    void SendLocalBackupByFileSig(kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> files);
    void basicStartDialog();
    void basicStopDialog();
    void updateSyncSpeed(const QString &label);
    void playerrorsig();

public slots:
    void searchRecFilesByDay();
    void StopWaitForDialg();
    void searchTimeOut() { StopWaitForDialg(); }
    // Marks the month again when the page is shown in the local source
    // (the device source keeps its marks).
    void RepeatMonthSearch();
    // A device group dropped on a window, or passed on by the playback tab:
    // its first channels are searched and played.
    void openDragDevResp(kvGroupData *group);
    void openCurDevChannels(const QList<kvChannelData *> &channels);
    void clearSearchParam();
    void playOrPause();
    void playAll();
    // The selected window alone; in synchronous mode the session of all
    // windows, which keep their proportion.
    void playVideo();
    void pauseVideo(const QString &mode);
    void normalPlayVideo();
    void stopAll();
    void stopVideo();
    void reverseVideo();
    void onBtnPlaySingleClicked();
    void onBtnSoundClicked();
    void setSoundButtonOff();
    void setSoundResp(bool open);
    void setVolumeResp(int volume);
    void OnSwitchScaleClicked();
    void onBtnFisheyeClicked();
    // The speed button shows the picture of a speed code.
    void updateSpeedIcon(unsigned char code);
    // A window asked to resume (true) or to hold its play.
    void pauseOrStartPreview(bool resume);
    // A single click on a tree channel selects the window that shows it.
    void syncCurrentPlaybackVideo(const QModelIndex &index);
    void syncPlayBackGroupTree(Widget_Playback_Video *window);
    void setFishDialog(bool show);
    void setFisheyeModeRes(int mode);
    void OnSwitchScaleChange(int index);
    void fasterVideo();
    void slowerVideo();
    void changePlayPos(QTime time, int wndIndex, bool byMouse);
    void setSyncMode(bool on);
    // Stops every window; with clearWindows they also lose their rows and channels.
    void stopAllPlayBack(bool clearWindows);
    void openOrCloseSoundForPageChange(bool leaving);
    void setControlBtnEnable();
    void updateSpeed(quint32 code);
    void curIndexChangedRes(int index);
    void setVideoWndSpeed(unsigned char code);
    void changeFramPositionRsp(Widget_Playback_Video *source, Widget_Playback_Video *target);
    // A window's double click: one window alone, and back to the layout
    // shown before (layout 1 when there was none); in the maximised main
    // stream edition the window alone plays the main stream.
    void mouseDoubleRes();
    void showLayoutMenu();
    void layoutMenuResponse(int layout);
    void searchResponseByDrag(kvChannelData *channel, QWidget *target, bool single);
    void openSearchConfig();
    void devChStateChange(QCheckBox *box);
    void FilterOrg();
    void onBtnClipVideoClicked();
    void onBtnDownloadClicked();
    void resetVideoClipRespone();

protected:
    void customEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void InitWidget();
    QWidget *buildSearchPane();
    QWidget *buildControlBar();
    void initFisheyeDialog();
    QWidget *buildChannelFilter(QWidget *pane);
    QList<kvChannelData *> checkedChannels() const;
    quint64 channelKey(kvChannelData *channel) const;
    void searchMonth(DeviceIteminfo *device, kvChannelData *channel, int callIndex);
    void onMonthAnswer(KvPlaybackSearch *record, const QByteArray &text);
    void onDayAnswer(KvPlaybackSearch *record, const QByteArray &text);
    void answered();
    void notifyForNoAuthority();
    void setPlayOrPauseState(bool pauseIcon, int state);
    int SetSysPlayBackMode(const QString &mode);
    bool sendSyncSpeed(int code);
    void stepSelectedWindow(int (Widget_Playback_Video::*step)());
    // A window in snapshot-cut mode leaves it before its speed changes.
    void leaveSnapshotMode(Widget_Playback_Video *window);
    void leaveSnapshotModes();
    // The restore-play edition: a window that a search re-opens plays on
    // from where it was.
    static bool restoreEdition();
    void endSyncSession();
    void onSyncTick();
    devBase *deviceOf(Widget_Playback_Video *window) const;
    void message(int id) const;
    // Workstation recordings (widget_basic_playback_local.cpp).
    struct LocalDaySearch {
        int wndIndex = 0;
        int expected = 0;
        int answered = 0;
        QList<KvLocalRecordFileInfo> files;
    };
    // Workstation day flags of one channel (checked) or the removal of its
    // marks (unchecked); in Persian month mode also for the month before.
    void localPbMonthSearchRespone(kvChannelData *channel, bool checked);
    // Calendar marks from the flags of the current (1) or previous (2) month.
    void setLocalRecordFlags(int which);
    // A day search of the whole day that found nothing clears the selected
    // day's stale workstation flags.
    void clearStaleLocalMarks();
    void playLocalSync(bool applyScale);
    void startSyncPlay(bool applyScale);
    // The timer, pointer, buttons and calendar of a running synchronous session.
    void syncStarted();
    bool searchLocal(kvChannelData *channel, int wndIndex, const QDateTime &begin, const QDateTime &end);
    void onLocalEvent(QEvent *event);
    void onLocalWindowRepaired();
    bool m_remoteSource = true;
    KvClientSvgPushBtn *m_btnPlayBackMode = nullptr;
    QMap<quint64, LocalDaySearch> m_localSearches;
    QMap<quint64, QList<localflag>> m_curMonthFlags;
    QMap<quint64, QList<localflag>> m_prevMonthFlags;
    int m_localRepairs = 0;
    void setSoundIcon(bool on);
    void onVolumePageClose();
    void followSelectionSound(Widget_Playback_Video *window);
    void restoreReopenedWindow();
    // Searches the window's channel again on that stream; the window plays on when the search ends.
    void reopenWindow(Widget_Playback_Video *window, const QString &stream);
    void finishStop();
    void initClipButton(QWidget *bar);
    void setClipButton(bool clipMode);
    bool makeCut(int wndIndex, const QDate &date, QVector<KvDownload_Cut> &cuts) const;

    QVector<Widget_Playback_Video *> m_windows;
    // The order in which the windows fill the grid; a window dragged onto
    // another swaps the two here (their window indexes stay).
    QVector<Widget_Playback_Video *> m_order;
    // Rebuilds the grid of the current layout and selects the window at
    // that place of the order.
    void setDragVideoLayout(int position);
    void fillGrid(int layout);
    Widget_Playback_Video *m_lastPlaced = nullptr;
    Widget_Playback_Videos *m_videos = nullptr;
    // The tool strip over the window the mouse is in.
    Widget_Playback_Controlbar *m_ctrlBar = nullptr;
    QStackedWidget *m_videosStack = nullptr;
    QGridLayout *m_grid = nullptr;
    // The grid's own layout table: the built-in layouts, whatever custom
    // layouts the live view installed in the process-wide table.
    KvVideoScreenLayoutManager *m_layouts = nullptr;
    Widget_Playback_TimeCtrl *m_timeCtrl = nullptr;
    KvTreeView *m_tree = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    KvPlayBackModelDelege *m_delegate = nullptr;
    KvCalendar *m_calendar = nullptr;
    QPushButton *m_btnSearch = nullptr;
    QPushButton *m_btnSearchConfig = nullptr;
    Widget_Playback_SearchConfig *m_searchConfig = nullptr;
    KvClientSvgPushBtn *m_btnPlay = nullptr;
    KvClientSvgPushBtn *m_btnStop = nullptr;
    KvClientSvgPushBtn *m_btnSlower = nullptr;
    KvClientSvgPushBtn *m_btnFaster = nullptr;
    KvClientSvgPushBtn *m_btnSync = nullptr;
    KvClientSvgPushBtn *m_btnReverse = nullptr;
    KvClientSvgPushBtn *m_btnPlaySingle = nullptr;
    KvClientSvgPushBtn *m_btnSound = nullptr;
    KvVolumeWidget *m_volume = nullptr;
    KvClientSvgPushBtn *m_btnSwitchScale = nullptr;
    KvSwitchScale *m_switchScale = nullptr;
    KvClientSvgPushBtn *m_btnFisheye = nullptr;
    Dialog_Base *m_fisheyeDialog = nullptr;
    KvFisheyeModeWidget *m_fisheyePicker = nullptr;
    bool m_fisheyeDialogPlaced = false;
    QWidget *m_controlBar = nullptr;
    kvBaseLineEdit *m_filter = nullptr;
    bool m_checkBoxMode = false;
    DeviceIteminfo *m_loginDevice = nullptr;
    QVector<QCheckBox *> m_channelBoxes;
    QScrollArea *m_channelScroll = nullptr;
    QVBoxLayout *m_paneLayout = nullptr;
    KvClientSvgPushBtn *m_btnFullScreen = nullptr;
    KvClientSvgPushBtn *m_btnLayoutMenu = nullptr;
    KvVideoScreenLayoutMenu *m_layoutMenu = nullptr;
    KvClientSvgPushBtn *m_btnPlayControl = nullptr;
    Widget_Playback_PlayControl *m_speedBar = nullptr;
    KvClientSvgPushBtn *m_btnClipVideo = nullptr;
    KvClientSvgPushBtn *m_btnDownload = nullptr;
    bool m_clipMode = false;

    int m_curLayout = -1;
    int m_layoutBeforeSingle = -1; // the layout a double click left
    QString m_singleWndStream = QStringLiteral("sub stream"); // the stream a window shown alone had before
    int m_searchKind = MonthSearch;
    int m_sent = 0;
    int m_answered = 0;
    QMap<KvPlaybackSearch *, void *> m_searches;
    QVector<QPair<quint64, QDate>> m_dayMarks;
    kvrecordbars::ChannelSet m_noAuthority;
    bool m_noAuthorityFlag = false;
    int m_playState = 0;
    bool m_normalPlay = false;
    bool m_syncMode = false;
    void *m_syncSession = nullptr;
    devBase *m_syncDevice = nullptr;
    // A synchronous play ended because a device's session was replaced: it
    // starts again, at this second, once no window waits for its session.
    bool m_resumeSync = false;
    // The second the synchronous session has reached (invalid: none told).
    QTime syncSecond() const;
    QTime m_resumeSyncAt;
    QTimer *m_syncTimer = nullptr;
    int m_syncFastStep = 6;
    int m_syncSlowStep = 4;
    int m_scale = 0;
    // A Persian calendar month spans two Gregorian months: each month search
    // also asks for the Gregorian month before.
    bool m_persianMonths = false;
    std::function<QList<kvChannelData *>()> m_channelSource;
    Widget_Playback_Video *m_dropWindow = nullptr; // played when its drop search ends
    bool m_dropSingle = false;                     // the drop came from a window: synchronous play may start
};
