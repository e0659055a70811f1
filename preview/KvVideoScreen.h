#pragma once
// The grid of live video windows of one live view page: one page of its
// windows at a time in the cells of a grid layout, a selected window, the
// enlarged window and full screen, the opening of channels, groups and
// views into windows, the right-click menu, and the state saved for the
// next run and restored at start.
#include "KvMainViewStatus.h"
#include "KvViewTable.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class KvFaceAlarmReport;
class KvPreview;
class KvVideoScreenLayout;
class KvWidgetAction;
class PreviewVideo;
class PreviewVideoFrame;
class kvPopMenuWidget;
class QStackedWidget;
class QTimer;
class VideoControlBarManager;
class kvChannelData;
class kvItemData;
class kvTreeItem;
class previewTalkWidget;


class KvVideoScreen : public QWidget {
    Q_OBJECT
public:
    struct CHANNEL_VIEWINFO {
        kvChannelData *channel = nullptr;
        qint64 window = 0;
        bool p2p = false;
    };

    static constexpr int kClientWindowLimit = 256;
    static constexpr int kSmallWindowLimit = 64;
    // From this many windows with channels on, hidden windows pause.
    static constexpr int kPauseHiddenFrom = 65;
    static constexpr int kRestoreIntervalMs = 600;
    static constexpr int kRestoreAttempts = 10;
    // Texts of the talk entries (open / close) and of the close question.
    static constexpr int kTextOpenTalk = 263;
    static constexpr int kTextCloseTalk = 270;
    static constexpr int kTextOpenDevTalk = 2572;
    static constexpr int kTextCloseDevTalk = 2573;
    static constexpr int kTextCloseAsk = 203;
    static constexpr int kTextCloseTitle = 107;
    static constexpr int kViewBatch = 8;
    static constexpr int kViewIntervalMs = 1000;
    static constexpr int kViewP2pIntervalMs = 4000;

    explicit KvVideoScreen(QWidget *parent);
    ~KvVideoScreen() override;

    // ---- layout, pages and selection ----
    // Refuses a null layout or one without windows.
    void setLayout(KvVideoScreenLayout &layout);
    int restoreLayout(int first);
    void updatePageInfo();
    void turnToPage(int page);
    int screenPageCount() const;
    bool isAllPreviewStop() const;
    KvPreview *getKvPreviewWidget();
    int windowsPerPage() const;
    int lastUsedWindow() const;
    int windowLimit() const;
    QList<PreviewVideoFrame *> windows() const { return m_videoList; }
    PreviewVideoFrame *selectedVideo() const { return m_pSelectedVideo; }
    int pageStart() const { return m_nPageStart; }
    bool isMaximized() const;
    bool isOnFullScreen() const { return m_bOnFullScreen; }
    KvVideoScreenLayout *currentLayout() const { return m_pCurLayout; }
    VideoControlBarManager *controlBar() const { return m_pControlBarManager; }
    kvPopMenuWidget *popMenu() const { return m_pPopMenu; }
    KvWidgetAction *action(const QString &name) const { return m_actions.value(name); }
    bool isHideAlarmPic() const { return m_bHideAlarmPic; }
    bool isViewSwitching() const { return m_bViewSwitching; }
    void setViewSwitching(bool on) { m_bViewSwitching = on; }
    // Creates a window the way the openers do (appended, wired, hidden).
    PreviewVideoFrame *createVideoFrame(bool fromLayout);

    // ---- opening channels ----
    void getCanPlayChs(QList<kvChannelData *> &chs, int &noRight, bool unused = false);
    void openChannelsForView(QList<CHANNEL_VIEWINFO> list);
    void stopDelayTime();
    void getOpenChAndVideoIndex(QMap<long long, ViewChInfo> &map);

    // ---- the grid's second half ----
    bool isVideoAtCurPage(PreviewVideoFrame *frame) const;
    // More windows than kSmallWindowLimit show a channel and frame is not on
    // the current page: its window stays paused until its page is turned to.
    bool waitsForItsPage(PreviewVideoFrame *frame) const;
    void setFastPlayback(kvChannelData *channel) { m_pFastPlaybackCh = channel; }
    bool isFastPlayback(kvChannelData *channel) const { return channel && channel == m_pFastPlaybackCh; }
    bool getCurPreviewFastStatus() const;
    void SetCuriseStatus(bool on);
    bool isCruiseRunning() const { return m_bCruise; }
    void setHideOrShowRecordLogo(bool hide);
    // Removes the record logos window by window, one per logo-timer period,
    // then reports sendHideFinished().
    void hideRecordLogosStepwise();
    void setFaceInfoPage(KvFaceAlarmReport *panel);
    void ShowOrHideFaceWidget(bool show);
    QPoint getFaceAlarmWidgetxPos() const;
    bool isFaceWidgetHidden() const;
    void getLastStatus(MainViewStatus &status);
    void restoreLayoutStatus(MainViewStatus &status);
    int restoreChannelStatus(StreamStatus &status);
    void stopRestoreTimer();
    bool isRestoring() const;

public slots:
    void setSelectedVideo(PreviewVideoFrame *frame);
    void prevScreenPage();
    void nextScreenPage();
    void firstScreenPage();
    void lastScreenPage();
    void maxmizeOrRestoreVideo(bool bIgnoreZeroChn = false);
    void dofullOrRestoreScreen();
    void syncGroupTree();
    void doSwitchVideoFrame(PreviewVideoFrame *a, PreviewVideoFrame *b);
    void doPreviewStoped(PreviewVideoFrame *frame);

    void openChannel(kvChannelData *channel);
    void openChannels(const QList<kvChannelData *> &chs, int widgetNum = -1, bool bSend = true);
    void openGroupRequest(kvItemData *item, bool bResetScreenLayout = true);
    void openRootRequest(kvItemData *root);
    void openAllPreview();
    void openDevAllPreview(bool bdevAuto = false, bool first = false);
    void stopAllPreview();
    void OpenViewByDelay();

    void stopCurPreview();
    void startCapture();
    void startOrStopRecord();
    void switchMainStream();
    void switchSubStream();
    void switchMobStream();
    void switchFourthStream();
    void onStretchClicked();
    void onOriginalClicked();
    void onScale43Clicked();
    void onScale169Clicked();
    void OpenOrCloseTalk();
    void OpenOrCloseIpSpeakerTalk();
    void OpenOrCloseDevTalk();
    void OpenFisheyeMode();
    void lightAndRGBSetting();
    void updateTalkActions();

    void switchStreamType(int type);
    void OnSwitchVideoScale(int scale);
    void AdjustFaceLayout(int);
    void doRestorePreview();

signals:
    void curVideoStatusChanged(PreviewVideoFrame *frame);
    void updatePageInfoRequest(int page, int pages);
    void syncGroupTreeRequest(QModelIndex index);
    void ChangeScreenLayoutRequest(int chCount);
    void changeCurLayoutIndex(int index);
    void syncChannelReq(int channel);
    void updateStreamBtnStatusReq(bool bLayoutOne);
    void UpdataStrip(bool bIcon);
    void updateDevStalkStatus();
    void sendHideFinished();
    void RestoreSwitchScaleScreen();
    void updata4kStreamType();
    void stopAllPreviewClicked();
    void ActivatePreview();
    void talkSound();
    void previewStart(kvChannelData *channel);
    void OpenDevVideoTalkSig(DeviceIteminfo *device);
    void DelayOpenViewOverSig();
    void openViewPreview(kvTreeItem *item);
    void sendsetmainstream(int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenu();
    // Sets the menu's items for the selected window; false when no menu opens.
    bool prepareMenu();
    void syncItemWidgets();
    // opening: the menu is being prepared (false: a status change while it is up).
    void applyTalkRule(PreviewVideo *v, kvChannelData *c, DeviceIteminfo *d, bool opening);
    void removeNextRecordLogo();
    void layOutAndSelect();
    void setUnselectedBorder(PreviewVideoFrame *frame);
    void report(int offline, int noRight, const QString &oneName);
    // The channels that can be opened, each given its stream first; the
    // others are reported to the operator in one message.
    QList<kvChannelData *> openableReported(const QList<kvChannelData *> &chs,
                                            const std::function<qint64(kvChannelData *)> &stream);
    static bool canOpen(kvChannelData *ch);
    bool isShown(PreviewVideoFrame *frame) const;
    void message(const QString &text, bool success = false);

    QList<PreviewVideoFrame *> m_videoList;
    QStackedWidget *m_pStackedWidget = nullptr;
    PreviewVideoFrame *m_pSelectedVideo = nullptr;
    KvVideoScreenLayout *m_pSetLayout = nullptr;
    KvVideoScreenLayout *m_pCurLayout = nullptr;
    KvVideoScreenLayout *m_pOneLayout = nullptr;
    VideoControlBarManager *m_pControlBarManager = nullptr;
    int m_nPageStart = 0;
    bool m_bOnFullScreen = false;
    kvPopMenuWidget *m_pPopMenu = nullptr;
    kvPopMenuWidget *m_pStreamMenu = nullptr;
    kvPopMenuWidget *m_pScaleMenu = nullptr;
    kvPopMenuWidget *m_pSpeakerMenu = nullptr;
    QMap<QString, KvWidgetAction *> m_actions;
    KvFaceAlarmReport *m_pFaceAlarmReport = nullptr;
    QTimer *m_pRestoreTimer = nullptr;
    MainViewStatus m_restore;
    bool m_bHideAlarmPic = false;
    QTimer *m_pLogoTimer = nullptr;
    int m_nLogoIndex = 0;
    QList<CHANNEL_VIEWINFO> m_viewChannelList;
    QTimer *m_pViewDelayTimer = nullptr;
    int m_nViewOpenPos = 0;
    kvChannelData *m_pFastPlaybackCh = nullptr;
    int m_nRestoreAttempts = 0;
    previewTalkWidget *m_pTalkWidget = nullptr;
    bool m_bCruise = false;
    bool m_bViewSwitching = false;
};
