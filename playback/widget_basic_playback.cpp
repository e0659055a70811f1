/*
 * Runs the playback page: checked channels are searched for recordings, and the files found are
 * played in a grid of windows, one by one or in step. A remote search is kept as a
 * KvPlaybackSearch record in m_searches; its answers arrive through customEvent, and answered
 * closes the batch in StopWaitForDialg. The time control holds the files found by window index,
 * and the play buttons are enabled from them. m_windows is ordered by that index, while m_order
 * gives the order in which windows fill the grid. In synchronous mode m_syncSession drives the
 * group and has to end before its windows are stopped.
 */
#include "widget_basic_playback.h"
#include "kvpopupwidget.h"
#include "kvPlaybackPopups.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvChannelRightCheck.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvFisheyeModeWidget.h"
#include "KvDevParamWrap.h"
#include "KvPlayBackModelDelege.h"
#include "KvTreeView.h"
#include "KvVolumeWidget.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Option.h"
#include "kvChannelTreePane.h"
#include "kvAccountTableModel.h"
#include "Widget_Playback_PlayControl.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Controlbar.h"
#include "Widget_Playback_Videos.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPaneWidth = 270;
constexpr int kControlBarHeight = 60;
constexpr int kBarButtonSize = 48;
// One pixel of the grid's background between neighbouring windows.
constexpr int kWindowSpacing = 1;
constexpr int kMsgMs = 3000;
constexpr int kSyncTickMs = 1000;
constexpr int kOnvifFactoryType = 3;
constexpr int kBasicMediaProtocol = 2; // connected over the media port, not the HTTP(S) API
const char kBarPlate[] = "#1f2226";
// Where the options panel opens beside its button.
constexpr int kDeviceLogin = 1;
constexpr int kCompactPanelSpacing = 5;
constexpr uint kPersianLanguage = 0x200000;
// Synchronous speed steps (speed codes): faster 6, 7, 8, 9; slower 4, 3, 2, 1.
constexpr int kFastFirstStep = 6;
constexpr int kFastLastStep = 9;
constexpr int kSlowestFirstStep = 4;
constexpr int kSlowLastStep = 1;
constexpr qulonglong kAllTypes = 4294967295ull;
const char kMainStream[] = "main stream";

// Ids of translated texts for LoadStringFromID: the kMsg ids are shown as passing messages, the
// kTip ids as tooltips.
enum StringId {
    kMsgNoRecord = 152,
    kMsgSomeNoRecord = 153,
    kMsgNoAuthority = 180,
    kMsgSyncForeign = 275,
    kMsgTooMany = 282,
    kMsgBadSpan = 473,
    kTextSearch = 475,
    kTextSearchOptions = 763,
    kMsgSyncWhilePlaying = 765,
    kMsgSearchWhilePlaying = 768,
    kMsgNoChannel = 1115,
    kMsgOffline = 1720,
    kMsgOnvif = 2583,
    kMsgMiradRelayMain = 1338,
    kMsgSeekRefusedEnded = 4640,
    kTipReverse = 1025,
    kTipSingle = 963,
    kTipSound = 253,
    kTipSwitchScale = 2575,
    kTipFisheye = 88,
    kTipLayoutMenu = 118,
};

} // namespace

namespace kvpb_basic {
// The largest window index a layout keeps selected; layouts beyond the
// built-in table keep 3.
int largestKeptIndex(int layout)
{
    // Indexed by layout, with entries for layouts 0 to 18. Layout 1 gives 3: on changing to it, a
    // selected window at places 0 to 3 stays selected, while one at place 4 or later hands the
    // selection to the first window. A negative layout or one from 19 on also gives 3.
    static const int kKept[] = {0, 3, 5, 7, 8, 9, 9, 12, 3, 13, 15, 16, 18, 21, 24, 31, 3, 63, 127};
    return layout >= 0 && layout < int(sizeof(kKept) / sizeof(kKept[0])) ? kKept[layout] : 3;
}
} // namespace kvpb_basic

namespace {

// Every button gets the same fixed size of 48 pixels, which fits the 60 pixel bar. The caller
// still has to put the button into a layout and connect it.
KvClientSvgPushBtn *barButton(QWidget *parent, const char *name, const char *picture, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(picture), true, QStringLiteral("svg")), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    b->setFixedSize(kBarButtonSize, kBarButtonSize);
    return b;
}

} // namespace

// The order of steps matters. The time control must exist before InitWidget puts it into the
// layout, and InitWidget makes the grid, tool strip and calendar that the window loop uses.
// SetScreenLayout comes near the end because it fills the grid from m_order, which is set only
// after the loop.
widget_basic_playback::widget_basic_playback(QWidget *parent, int windowCount) : QWidget(parent)
{
    // A count of zero or less means that the global setting decides, and the built-in default if
    // that is not positive either.
    if (windowCount <= 0)
        windowCount = *GlobalArg::supportPlayBackWnd() > 0 ? *GlobalArg::supportPlayBackWnd() : kvpb::kDefaultWindows;
    // Made without a parent; it becomes a child of this page when InitWidget adds it to the page's
    // layout.
    m_timeCtrl = new Widget_Playback_TimeCtrl(nullptr, windowCount);
    // A Persian month overlaps two Gregorian ones, so month searches then ask for the previous
    // month as well.
    m_persianMonths = KvAppSettings::instance() &&
                      KvAppSettings::instance()->function_customize_LanguageCurrent.value() == kPersianLanguage;
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(kSyncTickMs);
    connect(m_syncTimer, &QTimer::timeout, this, &widget_basic_playback::onSyncTick);
    m_windows.reserve(windowCount);
    InitWidget();
    initFisheyeDialog();
    for (int i = 0; i < windowCount; ++i) {
        auto *w = new Widget_Playback_Video(m_videos, this);
        w->setWndIndex(i);
        w->setTimeControl(m_timeCtrl);
        w->hide();
        connect(w, &Widget_Playback_Video::curIndexChanged, this, &widget_basic_playback::curIndexChangedRes);
        connect(w, &Widget_Playback_Video::updateVideoSpeed, this, &widget_basic_playback::updateSpeed);
        // Either signal concerns one window only, so the page is stopped just when no other window
        // is still playing.
        for (auto ended : {&Widget_Playback_Video::curWndPlayFileEnd, &Widget_Playback_Video::otherClientPbNow})
            connect(w, ended, this, [this] {
                if (!VideoisPlaying())
                    stopAll();
            });
        connect(this, &widget_basic_playback::updateSyncSpeed, w, &Widget_Playback_Video::setSyncPlaySpeed);
        connect(w, &Widget_Playback_Video::changeFramPosition, this, &widget_basic_playback::changeFramPositionRsp);
        connect(w, &Widget_Playback_Video::mouseDoubleClickSignal, this, &widget_basic_playback::mouseDoubleRes);
        connect(w, &Widget_Playback_Video::searhRequest, this, &widget_basic_playback::searchResponseByDrag);
        connect(w, &Widget_Playback_Video::openDragDev, this, &widget_basic_playback::openDragDevResp);
        connect(w, &Widget_Playback_Video::openFisheye, this, &widget_basic_playback::onBtnFisheyeClicked);
        // The tool strip follows the mouse; in full screen it shows the
        // window's clip state.
        connect(w, &Widget_Playback_Video::updatePbPlayState, this, [this] {
            // While another window plays, the page and the calendar's marks stay as they are.
            if (VideoisPlaying())
                return;
            stopAll();
            m_calendar->clearAllRecordFlag();
        });
        // A device's session replaced: its windows keep their channels and
        // recordings and the calendar its marks. A synchronous play holds
        // the old session's streams: it ends and starts again, where it
        // was, once every window has its new session.
        connect(w, &Widget_Playback_Video::sessionEnded, this, [this](bool played) {
            if (m_syncMode && m_syncSession && played) {
                m_resumeSync = true;
                // Read before stopAll, because syncSecond asks the session that stopAll ends.
                m_resumeSyncAt = syncSecond();
                stopAll();
                return;
            }
            if (!VideoisPlaying())
                stopAll();
        });
        connect(w, &Widget_Playback_Video::sessionBack, this, [this] {
            if (!m_resumeSync)
                return;
            // Each window reports its new session by itself. With four windows waiting, the first
            // three reports return here and the fourth starts the group again.
            for (Widget_Playback_Video *other : qAsConst(m_windows))
                if (other->waitsForSession())
                    return;
            // Cleared before the restart, so that a further report does not start the group a
            // second time.
            m_resumeSync = false;
            // The user may have left synchronous mode or started the group by hand in the
            // meantime.
            if (!m_syncMode || m_syncSession)
                return;
            startSyncPlay(false);
            // The position is invalid when it could not be read before the stop; the group then
            // plays on from where it started.
            if (m_syncSession && m_resumeSyncAt.isValid())
                changePlayPos(m_resumeSyncAt, 0, false);
            for (Widget_Playback_Video *other : qAsConst(m_windows))
                other->recordAgainOnNewSession();
        });
        w->installEventFilter(m_ctrlBar);
        connect(w, &Widget_Playback_Video::pauseOrStartPreview, this, &widget_basic_playback::pauseOrStartPreview);
        connect(w, &Widget_Playback_Video::AddTagSig, this, [this] { QWidget::window()->activateWindow(); });
        connect(w, &Widget_Playback_Video::sendSetScreenShotorZoom, m_ctrlBar,
                &Widget_Playback_Controlbar::updateBtnZoomState);
        // Workstation records that cross midnight cannot play together.
        connect(w, &Widget_Playback_Video::exceedDay, this, [this] {
            // The button stays disabled until a later batch ends in StopWaitForDialg, which tests
            // the windows again.
            if (m_syncMode)
                setSyncMode(false);
            m_btnSync->setEnabled(false);
        });
        w->setControlbar(m_ctrlBar);
        connect(w, &Widget_Playback_Video::updateVideoRecord, this, [this](bool on) {
            if (m_videos->isFullScreen())
                m_ctrlBar->updateRecordState(on);
        });
        m_windows.push_back(w);
    }
    // Starts as the index order. It is a list of its own so that a window's place can change while
    // its index, under which its files and searches are kept, stays the same.
    m_order = m_windows;
    m_layoutMenu = kvpbpop::makeLayoutMenu(m_btnLayoutMenu, windowCount);
    if (m_layoutMenu) {
        connect(m_btnLayoutMenu, &QPushButton::clicked, this, &widget_basic_playback::showLayoutMenu);
        connect(m_layoutMenu, &KvVideoScreenLayoutMenu::currentIndexChanged, this,
                &widget_basic_playback::layoutMenuResponse);
    }
    connect(m_timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos, this, &widget_basic_playback::changePlayPos);
    // Queued: the device layer calls back on a thread of its own.
    connect(this, &widget_basic_playback::playerrorsig, this, &widget_basic_playback::stopAll, Qt::QueuedConnection);
    if (kvAccountTableModel *users = Model_ServiceLocator::getUsers())
        connect(users, &kvAccountTableModel::curUserChangeSingal, this, &widget_basic_playback::stopAll);
    if (Model_ServiceLocator::kv_nLoginType != 0 && Model_ServiceLocator::getDevForDevLogin())
        addDevLoginChannels();
    SetScreenLayout(1);
    setControlBtnEnable();
}

widget_basic_playback::~widget_basic_playback()
{
    // The picker hides with its dialog after the window list is gone.
    disconnect(m_fisheyePicker, nullptr, this, nullptr);
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        w->removeEventFilter(this);
    m_syncTimer->stop();
    // The group's session goes before the windows, as in stopAll; without a session this call does
    // nothing.
    endSyncSession();
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        w->stop();
    // Running searches have this page as their receiver, so they are stopped and their records
    // deleted while the window list can still lead to their devices.
    clearSearchParam();
    m_pCurWnd = nullptr;
    delete m_layoutMenu;
}

// Builds the parts in the order in which they depend on each other: the search pane brings the
// calendar and the options panel, the stack brings the grid of windows, and the tool strip is made
// last because it is a child of that grid.
void widget_basic_playback::InitWidget()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    // The search pane folds away into a side bar (on a click of its handle or
    // after the auto-hide delay of the settings).
    auto *dock = new KvDockSideBar(this);
    dock->setWidget(buildSearchPane());
    grid->addWidget(dock, 0, 0);
    auto *right = new QVBoxLayout;
    right->setSpacing(3);
    m_videosStack = new QStackedWidget(this);
    m_videos = new Widget_Playback_Videos(m_videosStack);
    m_videosStack->addWidget(m_videos);
    m_grid = m_videos->replaceLayout(kWindowSpacing);
    m_layouts = new KvVideoScreenLayoutManager(this);
    right->addWidget(m_videosStack, 1);
    right->addWidget(buildControlBar());
    right->addSpacing(10);
    right->addWidget(m_timeCtrl);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);
    connect(m_videos, &Widget_Playback_Videos::exitFullscreen, this,
            [this] { m_videosStack->setCurrentWidget(m_videos); });
    // The grid's right-click menu.
    m_ctrlBar = new Widget_Playback_Controlbar(m_videos);
    m_ctrlBar->hide();
    m_ctrlBar->setParent1(m_videos);
    connect(m_ctrlBar, &Widget_Playback_Controlbar::setHideFisheye, this, [this] { setFishDialog(false); });
    connect(m_videos, &Widget_Playback_Videos::openFisheyeRequest, this, [this] {
        m_ctrlBar->concealControlbar();
        onBtnFisheyeClicked();
    });
    // A channel shown in several windows is scaled in each of them; a null channel matches none.
    connect(m_videos, &Widget_Playback_Videos::setScale, this, [this](kvChannelData *channel) {
        for (Widget_Playback_Video *w : qAsConst(m_windows))
            if (channel && w->getChannel() == channel)
                w->swtichDisplayScale(m_scale);
    });
    connect(m_videos, &Widget_Playback_Videos::onVideoPlayStateChange, this, [this](bool playing) {
        if (playing) {
            // A synchronous seek takes its date from the calendar's selection, so the selection
            // must not change while something plays.
            m_calendar->setEnabled(false);
        } else if (!VideoisPlaying()) {
            // The menu stopped the last playing window: the page is stopped
            // as its stop button leaves it, so that its play button plays.
            stopAll();
            m_ctrlBar->setControlbarhide();
        }
        setControlBtnEnable();
    });
}

// Fills the pane from top to bottom: channel filter, tree, calendar, options row and search row.
// The calendar and the options panel made here are also read by the month and day searches, so the
// pane has to exist before any search can run.
QWidget *widget_basic_playback::buildSearchPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("m_pLayoutLeft"));
    pane->setFixedWidth(kPaneWidth);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 4);
    m_paneLayout = layout;
    layout->addWidget(buildChannelFilter(pane));
    m_tree = new KvTreeView(pane);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setIconSize(QSize(24, 24));
    m_tree->setChannelDragEnabled(true);
    m_tree->setDeviceDragEnabled(true);
    m_tree->setMouseTracking(true);
    m_tree->header()->hide();
    m_tree->header()->setStretchLastSection(true);
    m_proxy = new kvTreeModelProxy(1, this);
    // Rows that are added or changed later in the source model are filtered and sorted without
    // another call here.
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setRexType(kvpb::playbackTreeRexType());
    // Without a model the tree simply stays empty, and checkedChannels gives an empty list.
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel()) {
        m_proxy->setSourceModel(model);
        // Only the basic page's own check boxes start a month search.
        if (Model_ServiceLocator::kv_nLoginType == 0)
            connect(model, &kvTreeModel::SendCkBoxChangeToPB, this,
                    [this](kvChannelData *channel) { searchRecFilesByMonth(channel, true); });
    }
    m_tree->setModel(m_proxy);
    m_tree->setProxyModel(m_proxy);
    m_delegate = new KvPlayBackModelDelege(1, m_tree);
    m_delegate->setProxyModel(m_proxy);
    m_tree->setItemDelegate(m_delegate);
    m_tree->expandAll();
    connect(m_tree, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { kvpb::toggleTreeRow(m_proxy, m_tree, index); });
    connect(m_tree, &QTreeView::clicked, this, &widget_basic_playback::syncCurrentPlaybackVideo);
    layout->addWidget(m_tree, 1);
    m_calendar = new KvCalendar(pane);
    layout->addWidget(m_calendar);
    // The signal's date is not needed, because searchMonth reads the shown month from the calendar
    // itself.
    connect(m_calendar, &KvCalendar::monthChanged, this, [this](QDate) { searchCalendarRecFilesByMonth(); });
    auto *optionsRow = new QHBoxLayout;
    auto *optionsLabel = new QLabel(LoadStringFromID(kTextSearchOptions), pane);
    optionsLabel->setObjectName(QStringLiteral("m_pSearchConfigLab"));
    m_btnSearchConfig = new QPushButton(pane);
    m_btnSearchConfig->setObjectName(QStringLiteral("tablebtn"));
    m_btnSearchConfig->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/FilterBtn"), true,
                                                                 QStringLiteral("svg"))));
    m_btnSearchConfig->setIconSize(QSize(20, 20));
    m_btnSearchConfig->setMinimumHeight(35);
    optionsRow->addWidget(optionsLabel, 1);
    optionsRow->addWidget(m_btnSearchConfig);
    layout->addLayout(optionsRow);
    m_searchConfig = Widget_Playback_SearchConfig::create(this, Widget_Playback_SearchConfig::RemotePlaybackPage);
    // A new stream type asks the month marks again.
    connect(m_searchConfig, &Widget_Playback_SearchConfig::SwitchstreamType, this,
            &widget_basic_playback::searchCalendarRecFilesByMonth);
    connect(m_btnSearchConfig, &QPushButton::clicked, this, &widget_basic_playback::openSearchConfig);
    m_btnSearch = new QPushButton(LoadStringFromID(kTextSearch), pane);
    m_btnSearch->setObjectName(QStringLiteral("tablebtn"));
    m_btnSearch->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchBtn"), true,
                                                          QStringLiteral("svg"))));
    m_btnSearch->setIconSize(QSize(20, 20));
    m_btnSearch->setMinimumHeight(35);
    auto *searchRow = new QHBoxLayout;
    m_btnPlayBackMode = new KvClientSvgPushBtn(pane);
    m_btnPlayBackMode->setObjectName(QStringLiteral("m_PlayBackMode"));
    m_btnPlayBackMode->setFixedSize(36, 36);
    m_btnPlayBackMode->setToolTip(LoadStringFromID(213));
    m_btnPlayBackMode->LoadImagePath(
        ResFun::GetPngResUrlByName(QStringLiteral("playback/PB_remote"), true, QStringLiteral("svg")), QString(), 4, 2);
    searchRow->addWidget(m_btnPlayBackMode);
    searchRow->addWidget(m_btnSearch, 1);
    layout->addLayout(searchRow);
    connect(m_btnSearch, &QPushButton::clicked, this, &widget_basic_playback::searchRecFilesByDay);
    // Switches between recordings on the devices (m_remoteSource true) and files on this
    // workstation. The flag decides which branch the searches, the seeks and the start and stop of
    // a group take.
    connect(m_btnPlayBackMode, &QPushButton::clicked, this, [this] { setPlaybackState(!m_remoteSource); });
    m_btnPlayBackMode->setVisible(Model_ServiceLocator::kv_nLoginType != kDeviceLogin);
    // The compact devices' panel stays open in the pane, under the channels.
    if (Model_ServiceLocator::kv_nLoginType != 0 && qobject_cast<Widget_Playback_Optionl *>(m_searchConfig)) {
        // Giving a widget a new parent hides it, which is why it is shown again below. The changed
        // parent is also what tells openSearchConfig not to pop the panel up.
        m_searchConfig->setParent(pane);
        // The spacing takes the index right after the tree and the panel the one after that: with
        // the tree at 1, they go to 2 and 3.
        const int at = layout->indexOf(m_tree) + 1;
        layout->insertSpacing(at, kCompactPanelSpacing);
        layout->insertWidget(at + 1, m_searchConfig);
        m_searchConfig->show();
    }
    return pane;
}

QWidget *widget_basic_playback::buildControlBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("m_pControlBar"));
    m_controlBar = bar;
    // The bar's pictures are light symbols: the bar keeps its own dark plate
    // so that they read on any surrounding style.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QFrame#m_pControlBar{background-color:%1;}").arg(QLatin1String(kBarPlate)));
    bar->setFixedHeight(kControlBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_btnSync = barButton(bar, "m_pBtnPlaySynchronize", "playback/video-asynchronization_new", 778);
    // A click flips the check mark before setSyncMode runs, so that method has to set it back when
    // it refuses the change.
    m_btnSync->setCheckable(true);
    m_btnPlay = barButton(bar, "m_pBtnPlay", "playback/Play", 955);
    m_btnStop = barButton(bar, "m_pBtnStop", "playback/Stop", 956);
    m_btnSlower = barButton(bar, "m_pBtnSlower", "playback/slower", 1024);
    m_btnFaster = barButton(bar, "m_pBtnFaster", "playback/Forward", 1023);
    m_btnReverse = barButton(bar, "m_pBtnReverse", "playback/Backward", kTipReverse);
    m_btnPlaySingle = barButton(bar, "m_pBtnPlaySingle", "playback/Single", kTipSingle);
    m_btnSound = barButton(bar, "m_pBtnSound", "playback/Mute", kTipSound);
    m_volume = new KvVolumeWidget(this);
    m_volume->init(KvVolumeWidget::kSound);
    m_volume->hide();
    connect(m_volume, &KvVolumeWidget::SoundControlReq, this, &widget_basic_playback::setSoundResp);
    connect(m_volume, &KvVolumeWidget::setVolumeReq, this, &widget_basic_playback::setVolumeResp);
    connect(m_volume, &KvVolumeWidget::volumepageclose, this, &widget_basic_playback::onVolumePageClose);
    m_btnFullScreen = barButton(bar, "m_pBtnFullScreen", "playback/Full", 99);
    // The speed pop-up's button: shown only to an operator logged in to one device.
    m_btnPlayControl = barButton(bar, "m_pBtnPlayControl", "playback/faster_nor", 962);
    m_btnPlayControl->setVisible(Model_ServiceLocator::kv_nLoginType != 0);
    // In device-login mode the speed pop-up replaces the three speed buttons.
    for (auto *b : {m_btnSlower, m_btnFaster, m_btnReverse})
        b->setVisible(Model_ServiceLocator::kv_nLoginType == 0);
    m_speedBar = new Widget_Playback_PlayControl(this);
    m_speedBar->hide();
    connect(m_speedBar, &Widget_Playback_PlayControl::updatePlaySpeed, this, &widget_basic_playback::setVideoWndSpeed);
    connect(m_btnPlayControl, &QPushButton::clicked, this, [this] {
        if (m_speedBar->isVisible()) {
            m_speedBar->hide();
            return;
        }
        const QPoint at = m_btnPlayControl->mapToGlobal(QPoint(0, m_btnPlayControl->height() + 5));
        m_speedBar->move(at);
        m_speedBar->show();
    });
    initClipButton(bar);
    // Hidden buttons take no room in a layout, so this one list gives the order for both login
    // modes.
    for (auto *b : {m_btnDownload, m_btnSync, m_btnClipVideo, m_btnPlay, m_btnStop, m_btnPlayControl, m_btnReverse,
                    m_btnSlower, m_btnFaster, m_btnPlaySingle, m_btnSound})
        row->addWidget(b);
    row->addStretch(1);
    // Opened through the windows' fisheye request only.
    m_btnFisheye = barButton(bar, "m_pBtnFisheye", "fisheye/Fisheye", kTipFisheye);
    m_btnFisheye->hide();
    row->addWidget(m_btnFisheye);
    // Hidden when the grid has fewer than 5 windows (no menu is made then).
    m_btnLayoutMenu = barButton(bar, "m_pBtnLayoutMenu", "playback/layoutMenu", kTipLayoutMenu);
    row->addWidget(m_btnLayoutMenu);
    row->addWidget(m_btnFullScreen);
    // The live view's picture of this button is dark for its light bar: the
    // playback bar takes a light one.
    m_btnSwitchScale = barButton(bar, "m_pBtnSwitchScale", "playback/SwitchScale", kTipSwitchScale);
    row->addWidget(m_btnSwitchScale);
    row->addStretch(1);
    m_switchScale = new KvSwitchScale(this);
    m_switchScale->hide();
    connect(m_btnSwitchScale, &QPushButton::clicked, this, &widget_basic_playback::OnSwitchScaleClicked);
    connect(m_switchScale, &KvSwitchScale::switchScale, this, &widget_basic_playback::OnSwitchScaleChange);
    connect(m_btnSync, &QPushButton::clicked, this, &widget_basic_playback::setSyncMode);
    connect(m_btnPlay, &QPushButton::clicked, this, &widget_basic_playback::playOrPause);
    connect(m_btnStop, &QPushButton::clicked, this, &widget_basic_playback::stopAll);
    connect(m_btnSlower, &QPushButton::clicked, this, &widget_basic_playback::slowerVideo);
    connect(m_btnFaster, &QPushButton::clicked, this, &widget_basic_playback::fasterVideo);
    connect(m_btnReverse, &QPushButton::clicked, this, &widget_basic_playback::reverseVideo);
    connect(m_btnPlaySingle, &QPushButton::clicked, this, &widget_basic_playback::onBtnPlaySingleClicked);
    connect(m_btnSound, &QPushButton::clicked, this, &widget_basic_playback::onBtnSoundClicked);
    connect(m_btnFullScreen, &QPushButton::clicked, this, [this] { m_videos->doFullscreen(); });
    return bar;
}

// Both texts must have the form hh:mm:ss, such as 08:30:00; text in another form parses to an
// invalid time. The edits set here are the ones in the options panel.
void widget_basic_playback::setSearchSpan(const QString &begin, const QString &end)
{
    m_searchConfig->beginTimeEdit()->setTime(QTime::fromString(begin, QStringLiteral("hh:mm:ss")));
    m_searchConfig->endTimeEdit()->setTime(QTime::fromString(end, QStringLiteral("hh:mm:ss")));
}

void widget_basic_playback::openSearchConfig()
{
    // The panel kept open in the pane does not pop up.
    if (m_searchConfig->parentWidget() != this)
        return;
    kvpbpop::showSearchOptions(m_searchConfig, m_btnSearchConfig);
}

// Shows the text for 3 seconds. Without a message helper it is dropped, so callers must not count
// on the user having seen it.
void widget_basic_playback::message(int id) const
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), kMsgMs);
}

// ---- window grid ----------------------------------------------------------------------------------

void widget_basic_playback::SetScreenLayout(int layout)
{
    // Layout 0 is the view of a single window. It is filled anew even when it is already shown,
    // because another window may have been selected since.
    if (layout != 0 && layout == m_curLayout)
        return;
    // A layout that the manager does not know leaves the grid and the selection as they are.
    if (!m_layouts->getLayout(layout))
        return;
    // The selected window's place, or -1 without one. Whether it stays selected depends on this
    // place in the new layout (largestKeptIndex); otherwise the first window is selected. In
    // layout 0 the window that fillGrid placed last is taken instead.
    const int placed = m_order.indexOf(m_pCurWnd);
    fillGrid(layout);
    Widget_Playback_Video *select = m_order.value(0);
    if (layout == 0)
        select = m_lastPlaced;
    else if (placed >= 0 && placed <= kvpb_basic::largestKeptIndex(layout))
        select = m_pCurWnd;
    if (select)
        select->setSelected(true);
    m_curLayout = layout;
}

// Takes every window out of the grid and hides it, then walks the cells row by row and hands out
// the windows in the order of m_order. Windows for which no cell is left stay hidden, but keep
// their channel and files.
void widget_basic_playback::fillGrid(int layout)
{
    KvVideoScreenLayout *description = m_layouts->getLayout(layout);
    if (!description)
        return;
    m_timeCtrl->setSearchChlNum(layout);
    for (Widget_Playback_Video *w : qAsConst(m_windows)) {
        m_grid->removeWidget(w);
        w->hide();
    }
    quint8 rows = 0;
    quint8 columns = 0;
    description->dimension(rows, columns);
    int index = 0;
    // The single view starts at the selected window's place, so that this window fills the cell
    // and not the first one.
    if (layout == 0 && m_pCurWnd && m_order.contains(m_pCurWnd))
        index = m_order.indexOf(m_pCurWnd);
    m_lastPlaced = nullptr;
    // Custom layouts carry merged cells with their own row and column spans.
    const bool merged = description->isCustom();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // A span of 0 marks a cell that a larger neighbour covers. A window with span 2 in row
            // 0, column 0 also takes (0,1), (1,0) and (1,1), so these must give 0 or a second
            // window would land on top of it. Once the windows run out, the remaining cells stay
            // empty.
            const int span = merged ? description->getScreenValue(i, j) : description->cellSize(quint8(i), quint8(j));
            if (span == 0 || index >= m_order.size())
                continue;
            Widget_Playback_Video *w = m_order[index++];
            // Merged cells can be wider than high, so rows and columns have spans of their own,
            // raised to at least 1. In the built-in layouts one number serves both directions.
            if (merged)
                m_grid->addWidget(w, i, j, qMax(1, description->getScreenRowSize(i, j)),
                                  qMax(1, description->getScreencolumnSize(i, j)));
            else
                m_grid->addWidget(w, i, j, span, span);
            w->show();
            // SetScreenLayout selects this window in the single view.
            m_lastPlaced = w;
        }
    }
    // Rows and columns of a larger layout shown before take no room.
    for (int i = 0; i < m_grid->rowCount(); ++i)
        m_grid->setRowStretch(i, i < rows ? 1 : 0);
    for (int j = 0; j < m_grid->columnCount(); ++j)
        m_grid->setColumnStretch(j, j < columns ? 1 : 0);
}

// Fills the current layout again from m_order and selects the window at the given place, or the
// first one when the place lies outside the list. The single view is left alone.
void widget_basic_playback::setDragVideoLayout(int position)
{
    if (m_curLayout == 0)
        return;
    fillGrid(m_curLayout);
    Widget_Playback_Video *select = position >= 0 && position < m_order.size() ? m_order[position] : m_order.value(0);
    if (select)
        select->setSelected(true);
}

// ---- month searches -------------------------------------------------------------------------------

QList<kvChannelData *> widget_basic_playback::checkedChannels() const
{
    // The first source that applies wins: a function that was set from outside, then the check
    // boxes of a device login, then the channel tree.
    if (m_channelSource)
        return m_channelSource();
    if (m_checkBoxMode)
        return getDevLoginCkChannel();
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    return model ? model->getPlaybackCheckLs(false) : QList<kvChannelData *>();
}

quint64 widget_basic_playback::channelKey(kvChannelData *channel) const
{
    // A channel number tells channels apart only within one device. That is enough when a single
    // device is logged in; otherwise the id is needed.
    return Model_ServiceLocator::kv_nLoginType != 0 ? channel->getNO() : channel->getID();
}

// Starts a new batch for all checked channels. The marks and counters are reset once here, and
// each channel is then asked with clear set to false, so that the requests add up in m_sent and
// the batch ends only after the last answer.
void widget_basic_playback::searchCalendarRecFilesByMonth()
{
    m_dayMarks.clear();
    m_searchKind = MonthSearch;
    m_sent = 0;
    m_answered = 0;
    m_curMonthFlags.clear();
    m_prevMonthFlags.clear();
    m_calendar->clearAllRecordFlag();
    const QList<kvChannelData *> channels = checkedChannels();
    // With no channel checked, or more than there are windows, the calendar just stays without
    // marks; no message is shown.
    if (channels.isEmpty() || channels.size() > m_windows.size())
        return;
    for (kvChannelData *c : channels)
        searchRecFilesByMonth(c, false);
}

// Handles one channel whose check box changed, or one of a batch. A checked channel is asked for
// its days; an unchecked one loses its marks without asking the device. With clear set, the call
// starts a batch of its own.
void widget_basic_playback::searchRecFilesByMonth(kvChannelData *channel, bool clear)
{
    if (!channel)
        return;
    if (clear) {
        m_searchKind = MonthSearch;
        m_sent = 0;
        m_answered = 0;
    }
    DeviceIteminfo *dev = channel->getDevice();
    const bool checked = checkedChannels().contains(channel);
    // The workstation branch gets the check state as well, because it has to handle both
    // directions itself.
    if (!m_remoteSource)
        return localPbMonthSearchRespone(channel, checked);
    if (checked) {
        if (dev && dev->getfactoryType() == kOnvifFactoryType) {
            message(kMsgOnvif);
            return;
        }
        // A device without a session is passed over silently.
        if (dev && dev->m_conn) {
            for (Widget_Playback_Video *w : qAsConst(m_windows))
                if (w->getChannel() == channel)
                    w->clearDayExceeded();
            searchMonth(dev, channel, 1);
            // The second request, for the month before, is sent only once the batch has sent
            // something.
            if (m_persianMonths && m_sent != 0)
                searchMonth(dev, channel, 2);
        }
        return;
    }
    const quint64 key = channelKey(channel);
    // The index moves on only past entries that stay: after a removal the next entry has moved
    // into place i and still has to be looked at.
    for (int i = 0; i < m_dayMarks.size();) {
        if (m_dayMarks[i].first != key) {
            ++i;
            continue;
        }
        const QDate date = m_dayMarks[i].second;
        // A day keeps its flag while another channel has recordings on it. If channels 5 and 7
        // both have 3 May, unchecking 5 removes its entry but leaves the flag; unchecking 7
        // afterwards clears it.
        bool shared = false;
        for (const auto &m : qAsConst(m_dayMarks))
            shared = shared || (m.first != key && m.second == date);
        if (!shared)
            m_calendar->clearRecordFlag(date);
        m_dayMarks.remove(i);
    }
}

// Asks one device for the days with recordings in one month: callIndex 1 means the month shown in
// the calendar, any other value the month before.
void widget_basic_playback::searchMonth(DeviceIteminfo *device, kvChannelData *channel, int callIndex)
{
    QDate month = m_calendar->GetCurrentDate();
    if (callIndex != 1)
        month = month.addMonths(-1);
    // The record travels with the request and comes back with each answer. Once it is in
    // m_searches, clearSearchParam deletes it; if the search does not start, it has to be deleted
    // here.
    auto *record = new KvPlaybackSearch;
    record->channelKey = channelKey(channel);
    // Kept with the record because readMonthAnswer needs the month that was asked to work out the
    // date.
    record->date = month;
    record->deviceId = device->deviceId();
    const QJsonObject request{{QStringLiteral("channel"), double(channel->getNO())},
                              {QStringLiteral("record type"), double(kAllTypes)},
                              {QStringLiteral("record type ex"), QJsonArray{double(kAllTypes)}},
                              {QStringLiteral("stream type"), m_searchConfig->getStreamType(device->isSupportSubType())},
                              {QStringLiteral("time"), KvDate::toString(month, QStringLiteral("yyyy-MM"))}};
    void *handle = kvpb::startRecordSearch(device->m_conn, false, request, this, record);
    if (!handle) {
        delete record;
        return;
    }
    // Counted only after a successful start: answered compares the finished searches with this
    // number, and a request that was not sent would keep the batch open.
    ++m_sent;
    m_searches.insert(record, handle);
}

// A search can bring many messages, one for each day found, and only the End message counts
// towards the batch. The days are gathered in m_dayMarks and reach the calendar when
// StopWaitForDialg closes the batch.
void widget_basic_playback::onMonthAnswer(KvPlaybackSearch *record, const QByteArray &text)
{
    QDate date;
    switch (kvrecordbars::readMonthAnswer(text, record->date, date)) {
    case kvrecordbars::MonthAnswer::End:
        answered();
        break;
    case kvrecordbars::MonthAnswer::NoAuthority:
        message(kMsgNoAuthority);
        break;
    case kvrecordbars::MonthAnswer::Day:
        m_dayMarks.push_back({record->channelKey, date});
        break;
    case kvrecordbars::MonthAnswer::Other:
        break;
    }
}

// ---- day searches ---------------------------------------------------------------------------------

void widget_basic_playback::searchRecFilesByDay()
{
    // Blocks a second search while this one runs. The button comes back when the search is
    // refused, when no request could be sent, or when StopWaitForDialg closes the batch.
    m_btnSearch->setEnabled(false);
    const QList<kvChannelData *> channels = checkedChannels();
    auto refuse = [this](int id) {
        message(id);
        m_btnSearch->setEnabled(true);
    };
    if (channels.isEmpty())
        return refuse(kMsgNoChannel);
    if (channels.size() > m_windows.size())
        return refuse(kMsgTooMany);
    // One device that is offline refuses the whole search, not just its own channel. Workstation
    // files need no device, so the test is skipped for them.
    for (kvChannelData *c : channels) {
        DeviceIteminfo *d = c ? c->getDevice() : nullptr;
        if (m_remoteSource && d && !d->isOnlineDev())
            return refuse(kMsgOffline);
    }
    if (m_syncMode) {
        for (int i = 1; i < channels.size(); ++i) {
            DeviceIteminfo *d = channels[i] ? channels[i]->getDevice() : nullptr;
            if (d && d->getfactoryType() != 0)
                return refuse(kMsgSyncForeign);
        }
    }
    if (VideoisPlaying())
        return refuse(kMsgSearchWhilePlaying);
    // Everything that can refuse the whole search has been tested by now, so a refused search
    // leaves the old channels and files in place.
    for (Widget_Playback_Video *w : qAsConst(m_windows)) {
        m_timeCtrl->ClearWndRecFile(w->getWndIndex());
        w->showVideoCtrlBar(false);
        w->clearChannel();
    }
    m_searchKind = ButtonDaySearch;
    // Must run before the new searches are started: it stops and deletes what is left of earlier
    // ones and sets the counters back to zero.
    clearSearchParam();
    bool sent = false;
    int index = 0;
    for (kvChannelData *c : channels) {
        if (!c)
            continue;
        // search stands first in the condition so that it runs for each channel; the other way
        // round, the first success would skip the rest. Missing channels do not use up an index,
        // so the windows are filled without gaps.
        sent = search(c, index++, QLatin1String(kMainStream)) || sent;
    }
    if (sent)
        emit basicStartDialog();
    else
        m_btnSearch->setEnabled(true);
}

// Gives the window its channel, checks the chosen span and starts the day search for it. The
// result tells whether a search was started; on false the caller must not wait for an answer.
// streamText counts only for a window that is being reopened, otherwise the options panel decides
// the stream.
bool widget_basic_playback::search(kvChannelData *channel, int wndIndex, const QString &streamText)
{
    DeviceIteminfo *dev = channel ? channel->getDevice() : nullptr;
    if (m_remoteSource && (!dev || !dev->m_conn))
        return false;
    m_noAuthority.reset();
    m_noAuthorityFlag = false;
    Widget_Playback_Video *w = m_windows.value(wndIndex);
    if (!w)
        return false;
    w->setChannel(channel);
    const QDate date = m_calendar->getSelectDate();
    const QString day = KvDate::toString(date, QStringLiteral("yyyy-MM-dd"));
    const QString beginText = day + QLatin1Char(' ') + m_searchConfig->getStartTime();
    const QString endText = day + QLatin1Char(' ') + m_searchConfig->getEndTime();
    const QDateTime begin = QDateTime::fromString(beginText, QLatin1String(kvpb::kDateTimeFormat));
    const QDateTime end = QDateTime::fromString(endText, QLatin1String(kvpb::kDateTimeFormat));
    // An empty span is refused too: 10:00:00 to 10:00:00 fails just as 11:00:00 to 10:00:00 does.
    if (!begin.isValid() || !end.isValid() || begin >= end) {
        message(kMsgBadSpan);
        return false;
    }
    // onDayAnswer cuts the files found to these times, so they have to be stored before the first
    // answer arrives.
    m_timeCtrl->m_searchBeginTime = begin.time();
    m_timeCtrl->m_searchEndTime = end.time();
    m_timeCtrl->m_searchDate = date;
    if (!m_remoteSource) {
        // Workstation files are searched as main stream and with all types, whatever the options
        // panel says.
        w->setStartRecoedInfo(beginText, endText, QLatin1String(kMainStream), kAllTypes, QJsonArray());
        return searchLocal(channel, wndIndex, begin, end);
    }
    const qulonglong recordType = m_searchConfig->getRecordType(dev->isIPCDevice());
    const QJsonArray recordTypes = m_searchConfig->getRecordTypeEx().toArray();
    const QJsonArray recordTypeNames = m_searchConfig->getRecordStringArrType().toArray();
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool miradDeviceLogin = settings && settings->isMirad && Model_ServiceLocator::kv_nLoginType == kDeviceLogin;
    QString stream = m_searchConfig->getStreamType(miradDeviceLogin && dev->isSupportSubType());
    // A window reopened through reopenWindow keeps the stream its caller chose. The pending mark
    // is set there before search is called.
    if (restoreEdition() && w->isRestorePending() && !m_syncSession)
        stream = streamText;
    // Tested only after the stream is final, so that a stream chosen by the restore branch is
    // covered as well.
    if (settings && settings->isMirad && dev->m_relayMode && stream == QLatin1String(kMainStream)) {
        message(kMsgMiradRelayMain);
        return false;
    }
    w->setStartRecoedInfo(beginText, endText, stream, recordType, recordTypes);
    auto *record = new KvPlaybackSearch;
    record->wndIndex = wndIndex;
    // Day searches use the channel number in every login mode, unlike month searches: onDayAnswer
    // lists the channels without authority by it.
    record->channelKey = channel->getNO();
    record->deviceId = dev->deviceId();
    record->recordType = uint(recordType);
    record->recordTypes = recordTypes;
    if (!recordTypeNames.isEmpty())
        record->recordTypeNames = QString::fromUtf8(QJsonDocument(recordTypeNames).toJson(QJsonDocument::Compact));
    QJsonObject request =
        kvpb::dayRecordRequest(channel->getNO(), double(recordType), stream, beginText, endText, recordTypes);
    // Only the HTTP(S) API knows record-type names; the media port searches by the numeric types.
    if (!recordTypeNames.isEmpty() && dev->m_realProtocol != kBasicMediaProtocol) {
        request.insert(QStringLiteral("fusion type"), 1);
        request.insert(QStringLiteral("record type arr"), recordTypeNames);
    }
    if (dev->m_paramWrap && dev->m_paramWrap->isNewRecordSearch())
        request.insert(QStringLiteral("detail info"), true);
    void *handle = kvpb::startRecordSearch(dev->m_conn, true, request, this, record);
    // The record has not reached m_searches yet, so nobody else would delete it.
    if (!handle) {
        delete record;
        return false;
    }
    // Day batches are counted by the size of this map, which is why m_sent is not raised here.
    m_searches.insert(record, handle);
    return true;
}

// Handles one message of a day search: an end mark, a refusal or one recorded file. A file is cut
// to the searched span, coloured and handed to the time control under the window's index, where it
// becomes a bar that can be played.
void widget_basic_playback::onDayAnswer(KvPlaybackSearch *record, const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QJsonObject o = doc.object();
    // An empty object or text that is not a JSON object marks the end of this search's answers.
    if (!doc.isObject() || o.isEmpty()) {
        answered();
        return;
    }
    // Only noted here; StopWaitForDialg shows one message for the channels concerned when the
    // batch ends.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
        m_noAuthorityFlag = true;
        kvrecordbars::markChannel(m_noAuthority, qint64(record->channelKey));
        return;
    }
    _recfile_info_t info;
    if (!kvrecordbars::readRecordItem(text, o, info))
        return;
    // Uses the span saved when the search started, not the panel's present one, which the user may
    // have changed since. Items that do not fit are dropped.
    if (!kvrecordbars::clipToDay(info.detail, m_calendar->getSelectDate(),
                                 m_timeCtrl->m_searchBeginTime, m_timeCtrl->m_searchEndTime))
        return;
    const bool mirad = KvAppSettings::instance() && KvAppSettings::instance()->isMirad;
    const QJsonValue names = o.value(QStringLiteral("record type arr"));
    // The colour comes from the type names when the answer carries them, and otherwise from the
    // numeric types.
    info.fillColor =
        names.isArray()
            ? kvrecordbars::fillColorByNames(QString::fromUtf8(QJsonDocument(names.toArray()).toJson(QJsonDocument::Compact)),
                                             mirad)
            : kvrecordbars::fillColorByType(info.detail.type, info.detail.newType, mirad);
    info.beginText = kvrecordbars::dateTimeText(info.detail.begin);
    info.endText = kvrecordbars::dateTimeText(info.detail.end);
    // These three fields hold the types that were asked for; the file's own type is in
    // info.detail.
    info.recordType = int(record->recordType);
    info.recordTypeEx = record->recordTypes;
    info.recordTypeNames = record->recordTypeNames;
    if (record->wndIndex >= 0 && record->wndIndex < m_windows.size())
        m_timeCtrl->AddWndRecTime(record->wndIndex, info, info.detail.type, info.detail.newType,
                                  m_searches.value(record, nullptr));
}

// Counts one finished search and closes the batch with the last one. In a month batch m_sent is
// the goal: three channels with Persian months make six requests, and the sixth End closes it. In
// other batches the goal is the number of searches in the map.
void widget_basic_playback::answered()
{
    ++m_answered;
    const int expected = m_searchKind == MonthSearch ? m_sent : m_searches.size();
    if (m_answered >= expected)
        StopWaitForDialg();
}

QString widget_basic_playback::noAuthorityText() const
{
    return kvrecordbars::channelList(m_noAuthority) + LoadStringFromID(kMsgNoAuthority);
}

void widget_basic_playback::notifyForNoAuthority()
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(noAuthorityText(), kMsgMs);
}

// Stops the running searches, deletes their records and resets the counters. It runs at the end of
// a batch, before a new day search and in the destructor.
void widget_basic_playback::clearSearchParam()
{
    // Each search is stopped on the session of its own device.
    QList<kvChannelData *> channels = checkedChannels();
    // The record holds only a device id, so the session is looked up step by step: among the
    // checked channels, then the channels shown in windows, then the login device, and last in the
    // device tree.
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
        if (!it.value())
            continue;
        devBase *conn = nullptr;
        for (kvChannelData *c : qAsConst(channels)) {
            DeviceIteminfo *d = c ? c->getDevice() : nullptr;
            if (d && d->deviceId() == it.key()->deviceId)
                conn = d->m_conn;
        }
        for (Widget_Playback_Video *w : qAsConst(m_windows)) {
            DeviceIteminfo *d = w->getChannel() ? w->getChannel()->getDevice() : nullptr;
            if (!conn && d && d->deviceId() == it.key()->deviceId)
                conn = d->m_conn;
        }
        // A channel unchecked while its search ran is neither checked nor
        // shown: its search is still stopped, on its device's session.
        if (!conn && m_loginDevice && m_loginDevice->deviceId() == it.key()->deviceId)
            conn = m_loginDevice->m_conn;
        if (!conn)
            if (DeviceIteminfo *d = kvTreeEnv::instance()->deviceById(it.key()->deviceId))
                conn = d->m_conn;
        // Without a session there is nothing to stop, but the record is still deleted below.
        if (conn)
            conn->stopRecordSearch(it.value());
    }
    // An answer already on its way may still carry one of these pointers. customEvent looks it up
    // in the map before reading through it, so the map has to be emptied together with the
    // deletion.
    qDeleteAll(m_searches.keys());
    m_searches.clear();
    m_sent = 0;
    m_answered = 0;
}

// Closes a batch. A month batch puts its days into the calendar. A day batch shows the strips of
// windows with files, reports channels without any, and starts a window whose channel was dropped
// on it. In each case the searches are cleared, the search button comes back and the waiting
// dialog is told to close.
void widget_basic_playback::StopWaitForDialg()
{
    // A batch that leaves no window with record bars also leaves clip mode.
    auto finish = [this] {
        clearSearchParam();
        setControlBtnEnable();
        resetVideoClipRespone();
    };
    if (m_searchKind == MonthSearch) {
        if (m_remoteSource) {
            // The flags are set in one go at the end; until then the days found only wait in
            // m_dayMarks.
            for (const auto &m : qAsConst(m_dayMarks))
                m_calendar->setRecordFlag(m.second);
        } else {
            setLocalRecordFlags(1);
            if (m_persianMonths)
                setLocalRecordFlags(2);
        }
        finish();
    } else {
        // Taken before clearSearchParam empties the map; it is compared below with the number of
        // windows that have files.
        const int asked = m_searches.size();
        int found = 0;
        for (auto it = m_searches.cbegin(); it != m_searches.cend(); ++it) {
            if (m_timeCtrl->getAllRecFilesCount(it.key()->wndIndex) > 0) {
                ++found;
                if (Widget_Playback_Video *w = m_windows.value(it.key()->wndIndex))
                    w->showVideoCtrlBar(true);
            }
        }
        if (found == 0) {
            // A refusal for lack of authority explains the empty result better than "no record",
            // so it goes first.
            if (m_noAuthorityFlag && m_remoteSource)
                notifyForNoAuthority();
            else
                message(kMsgNoRecord);
            if (!m_remoteSource && m_searchKind == ButtonDaySearch)
                clearStaleLocalMarks();
            finish();
        } else {
            const bool dropped = m_searchKind == DropDaySearch && m_dropWindow;
            if (dropped) {
                // A channel dropped in synchronous mode starts the windows
                // together, as the play button would.
                if (m_dropSingle && m_syncMode && !m_syncSession)
                    playAll();
                else if (!m_dropWindow->isPlaying() && m_dropWindow->play())
                    m_dropWindow->swtichDisplayScale(m_scale);
                // The window takes the mouse's arrival: its tool strip shows.
                QCoreApplication::postEvent(m_dropWindow, new QEvent(QEvent::Enter));
                // Reset so that a later batch does not start this window again.
                m_dropWindow = nullptr;
            }
            if (restoreEdition())
                restoreReopenedWindow();
            const KvAppSettings *settings = KvAppSettings::instance();
            // Some channels have files and others do not, such as 3 of 4. A lack of authority is
            // again reported first. A dropped channel gets no such message.
            if (!dropped && found < asked) {
                if (m_noAuthorityFlag)
                    notifyForNoAuthority();
                else if (!(settings && settings->isTolva))
                    message(kMsgSomeNoRecord);
            }
            // The same steps as finish, except that clip mode is left only when no window has
            // files.
            clearSearchParam();
            setControlBtnEnable();
            if (!HasRecordFiles())
                resetVideoClipRespone();
        }
    }
    // Windows whose workstation records cross midnight cannot play together.
    bool dayExceeded = false;
    // A single window whose files cross midnight is enough to block synchronous play. Since this
    // runs after each batch, the button comes back once no window is in that state.
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        dayExceeded = dayExceeded || w->isDayExceeded();
    m_btnSync->setEnabled(!dayExceeded);
    m_btnSearch->setEnabled(true);
    emit basicStopDialog();
}

// Sorts the answers that the device and file layers post to this page. Workstation results go to
// onLocalEvent, the end of a group's play stops the page, and answers of remote searches go to the
// month or day handler of their record.
void widget_basic_playback::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == kvevent::LocalRecordFiles || type == kvevent::LocalRecordDays)
        return onLocalEvent(event);
    // The end or failure of a synchronous play of workstation files.
    if (type == kvevent::LocalSyncPlayStatus) {
        if (m_syncMode)
            stopAll();
        return;
    }
    if (type != kvevent::RecordSearchByDay && type != kvevent::RecordSearchByMonth &&
        type != kvevent::RemotePlaybackStatus)
        return QWidget::customEvent(event);
    // The cast relies on the type test above: only these three event types carry this class.
    auto *e = static_cast<QDevDataEvent *>(event);
    // Missing data becomes an empty text, which onDayAnswer takes as the end of the search.
    const QByteArray text(e->data ? e->data : "");
    if (type == kvevent::RemotePlaybackStatus) {
        const QString status = QJsonDocument::fromJson(text).object().value(QStringLiteral("status")).toString();
        // The page is the receiver of the group's session (startSyncPlay), so either status means
        // that the group as a whole has ended.
        if (m_syncMode && (status == QLatin1String("record no data") || status == QLatin1String("file play end")))
            stopAll();
        return;
    }
    // Answers of searches already cleared are dropped.
    auto *record = static_cast<KvPlaybackSearch *>(e->user);
    if (!record || !m_searches.contains(record))
        return;
    if (type == kvevent::RecordSearchByMonth)
        onMonthAnswer(record, text);
    else
        onDayAnswer(record, text);
}

// ---- play control ---------------------------------------------------------------------------------

int widget_basic_playback::getPlaybackWnd(int wndIndex) const
{
    // Turns a window's index into its place in the grid's order, which differ once m_order has
    // changed. An index outside the list, or a window missing from the order, gives -1.
    if (wndIndex < 0 || wndIndex >= m_windows.size())
        return -1;
    for (int i = 0; i < m_order.size(); ++i)
        if (m_order[i]->getWndIndex() == wndIndex)
            return i;
    return -1;
}

int widget_basic_playback::getCurVideoWndRecordFiles(Widget_Playback_Video *window) const
{
    // Null stands for the selected window; with none selected the count is 0.
    if (!window)
        window = m_pCurWnd;
    return window ? m_timeCtrl->getAllRecFilesCount(window->getWndIndex()) : 0;
}

void widget_basic_playback::callback(const char *param, void *page)
{
    qDebug() << "param:" << (param ? param : "");
    // Only emits: the queued connection made in the constructor carries the call over to the
    // page's own thread, where widgets may be touched.
    if (auto *self = static_cast<widget_basic_playback *>(page))
        emit self->playerrorsig();
}

bool widget_basic_playback::HasRecordFiles() const
{
    for (Widget_Playback_Video *w : m_windows)
        if (m_timeCtrl->getAllRecFilesCount(w->getWndIndex()) > 0)
            return true;
    return false;
}

bool widget_basic_playback::VideoisPlaying() const
{
    if (m_syncMode) {
        for (Widget_Playback_Video *w : m_windows)
            if (w->isPlaying())
                return true;
        return false;
    }
    for (Widget_Playback_Video *w : m_windows)
        if (w->isPlaying())
            return true;
    return false;
}

// Works out the state of the buttons from the files, the playing windows and the user's rights,
// not from what has just happened. It can therefore be called after any change, in any order.
void widget_basic_playback::setControlBtnEnable()
{
    const bool files = HasRecordFiles();
    m_btnPlay->setEnabled(files);
    m_btnStop->setEnabled(files);
    // The group counts as playing when any window plays. Outside synchronous mode only the
    // selected window matters, because the speed buttons act on that one.
    const bool playing = m_syncMode ? VideoisPlaying() : (m_pCurWnd && m_pCurWnd->isPlaying());
    if (playing)
        m_volume->hide();
    for (auto *b : {m_btnSound, m_btnPlayControl, m_btnFaster, m_btnSlower})
        b->setEnabled(playing);
    // These act on one window only, so they stay off while the windows run in step.
    for (auto *b : {m_btnPlaySingle, m_btnReverse, m_btnFisheye})
        b->setEnabled(playing && !m_syncMode);
    // Download and clip need a channel in the current window that the user
    // may download.
    kvChannelData *channel = m_pCurWnd ? m_pCurWnd->getChannel() : nullptr;
    // Without a rights object the download is allowed; with one, it must grant the download for
    // this very channel.
    const bool mayDownload = channel && (!Model_ServiceLocator::getCurUserRight() ||
                                         kvChannelAllowed(KvCurUserRight::ChannelRight::Download, channel));
    for (auto *b : {m_btnDownload, m_btnClipVideo})
        if (b)
            b->setEnabled(mayDownload);
}

// The picture and the state are separate because the picture shows what a press will do. A group
// running at a changed speed, for example, gets the play picture with the paused state, so the
// next press goes through playOrPause to normalPlayVideo and back to normal speed.
void widget_basic_playback::setPlayOrPauseState(bool pauseIcon, int state)
{
    m_playState = state;
    m_btnPlay->LoadImagePath(ResFun::GetPngResUrlByName(pauseIcon ? QStringLiteral("playback/Pause")
                                                                  : QStringLiteral("playback/Play"),
                                                        true, QStringLiteral("svg")),
                             QString(), 4, 2);
    m_btnPlay->setToolTip(LoadStringFromID(pauseIcon ? 175 : 955));
}

void widget_basic_playback::playOrPause()
{
    // The third case covers pause and changed speeds alike: both return to normal play, after the
    // windows have left snapshot mode.
    if (m_playState == kvpb::kPlayStateStopped)
        playAll();
    else if (m_playState == kvpb::kPlayStatePlaying)
        pauseVideo(QStringLiteral("pause"));
    else {
        leaveSnapshotModes();
        normalPlayVideo();
    }
}

bool widget_basic_playback::restoreEdition()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->restorePlayEdition;
}

void widget_basic_playback::leaveSnapshotModes()
{
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        leaveSnapshotMode(w);
}

void widget_basic_playback::leaveSnapshotMode(Widget_Playback_Video *window)
{
    if (window && window->isScreenShotMode())
        window->videoScreenShot(false);
}

devBase *widget_basic_playback::deviceOf(Widget_Playback_Video *window) const
{
    // Gives null when the window, its channel or the device is missing, so callers have one test
    // to make.
    DeviceIteminfo *d = window && window->getChannel() ? window->getChannel()->getDevice() : nullptr;
    return d ? d->m_conn : nullptr;
}

void widget_basic_playback::playAll()
{
    if (!m_syncMode) {
        int playing = 0;
        for (Widget_Playback_Video *w : qAsConst(m_windows)) {
            // Windows that already play are not started again, and a freshly started one gets the
            // display scale chosen for the page.
            if (!w->isPlaying() && w->play())
                w->swtichDisplayScale(m_scale);
            if (w->isPlaying())
                ++playing;
        }
        // Nothing could be started, so the play button keeps its picture and the calendar stays
        // open.
        if (playing == 0)
            return;
        setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
        m_calendar->setEnabled(false);
        setControlBtnEnable();
        return;
    }
    startSyncPlay(true);
}

void widget_basic_playback::playVideo()
{
    if (m_syncMode)
        return startSyncPlay(false);
    if (!m_pCurWnd)
        return;
    m_pCurWnd->play();
    // The button and the calendar change only when the window really plays, not on the mere
    // request.
    if (!m_pCurWnd->isPlaying() || m_pCurWnd->isPaused())
        return;
    setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
    m_calendar->setEnabled(false);
    setControlBtnEnable();
}

// Starts the windows one by one and then joins their sessions into one, which from then on takes
// the pause, speed and seek commands. Workstation files go another way, through playLocalSync.
void widget_basic_playback::startSyncPlay(bool applyScale)
{
    if (!m_remoteSource)
        return playLocalSync(applyScale);
    QList<void *> sessions;
    // The windows in the order they fill the grid; each keeps its own row.
    devBase *reference = deviceOf(m_order.value(0));
    for (Widget_Playback_Video *w : qAsConst(m_order)) {
        w->setSyncPlay(true);
        devBase *d = deviceOf(w);
        // One session can hold only devices of the same vendor type as the reference device, so
        // the other windows are left out of the group.
        if (d && reference && d->m_vendorType != reference->m_vendorType)
            continue;
        if (m_timeCtrl->getAllRecFilesCount(w->getWndIndex()) == 0)
            continue;
        // If the first window has no device, the first later window with files becomes the
        // reference.
        if (!reference)
            reference = d;
        if (w->play()) {
            if (applyScale)
                w->swtichDisplayScale(m_scale);
            w->setPaused(false);
            sessions << w->playHandle();
        }
    }
    // Nothing to join, or a group that is already running: a second session would replace the only
    // pointer to the first.
    if (sessions.isEmpty() || m_syncSession || !reference)
        return;
    _Stream_Params_ p;
    // The status events of the group come to customEvent of this page.
    p.receiver = this;
    p.user = this;
    // Kept because the session must later be steered and stopped on the connection that made it.
    m_syncDevice = reference;
    m_syncSession = reference->startSyncPlayback(sessions, p);
    syncStarted();
}

void widget_basic_playback::syncStarted()
{
    // If the session was refused, the timer, the pointer and the buttons stay as they were.
    if (!m_syncSession)
        return;
    m_syncTimer->start();
    m_timeCtrl->ShowPointer(0, true, true);
    setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
    m_calendar->setEnabled(false);
    setControlBtnEnable();
}

// Sends a command such as pause or a speed to the group, through the device or the local player
// depending on where its files come from. Without a session the result is -1. pauseVideo and
// sendSyncSpeed take only negative results as failure, normalPlayVideo anything other than 0.
int widget_basic_playback::SetSysPlayBackMode(const QString &mode)
{
    const QByteArray text = kvpb::compact(QJsonObject{{QStringLiteral("operation type"), mode}});
    if (m_syncSession && !m_remoteSource)
        return devBase::setLocalPlayMode(0, m_syncSession, text.constData());
    if (!m_syncSession || !m_syncDevice)
        return -1;
    return m_syncDevice->setPlayMode(m_syncSession, text.constData());
}

void widget_basic_playback::pauseVideo(const QString &mode)
{
    // A paused window records nothing more: its running clip ends here.
    if (m_syncMode) {
        // The command goes to the group first; the windows are marked as paused only after it was
        // accepted.
        if (SetSysPlayBackMode(mode) < 0)
            return;
        for (Widget_Playback_Video *w : qAsConst(m_windows)) {
            w->setPaused(true);
            if (w->isRecording())
                w->record();
        }
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
        return;
    }
    // Outside synchronous mode each window is paused by itself, and the button changes as soon as
    // one of them has paused.
    bool any = false;
    for (Widget_Playback_Video *w : qAsConst(m_windows)) {
        w->pause(mode);
        if (!w->isPaused())
            continue;
        any = true;
        if (w->isRecording())
            w->record();
    }
    if (any)
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
}

void widget_basic_playback::normalPlayVideo()
{
    if (m_syncMode) {
        if (SetSysPlayBackMode(QStringLiteral("normal")) != 0)
            return;
        for (Widget_Playback_Video *w : qAsConst(m_windows))
            w->setPaused(false);
        // Notes that the last speed command was normal play, so that the next faster or slower
        // step starts its ladder from the beginning.
        m_normalPlay = true;
    } else {
        bool any = false;
        for (Widget_Playback_Video *w : qAsConst(m_windows)) {
            if (w->normalPlay() == 0) {
                w->setVideoSpeed(Widget_Playback_Video::kNormalSpeed);
                m_normalPlay = true;
                any = true;
            }
        }
        // No window returned to normal play, so the button, the speed display and the calendar
        // stay as they were.
        if (!any)
            return;
    }
    emit updateSyncSpeed(QString());
    updateSpeedIcon(Widget_Playback_Video::kNormalSpeed);
    setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
    m_speedBar->SetCurPlaySpeed(Widget_Playback_Video::kNormalSpeed);
    m_calendar->setEnabled(false);
}

// Ends the group's session on the side that opened it. m_remoteSource must therefore still have
// the value it had at the start of the group. Without a session nothing happens, so it can be
// called twice.
void widget_basic_playback::endSyncSession()
{
    if (!m_syncSession)
        return;
    // The timer stops first, so that no further tick asks the ended session for its time.
    m_syncTimer->stop();
    m_timeCtrl->ShowPointer(0, false, true);
    if (!m_remoteSource)
        devBase::stopLocalPlay(0, m_syncSession);
    else if (m_syncDevice)
        m_syncDevice->stopRemotePlay(m_syncSession);
    m_syncSession = nullptr;
    m_syncDevice = nullptr;
}

// Stops playback and brings the page back to its stopped state. It also serves as the slot for
// ended files, player errors and a change of user, so it has to work when nothing plays.
void widget_basic_playback::stopAll()
{
    if (m_syncMode && m_syncSession) {
        // The windows' sessions belong to the synchronous one: it ends them all.
        endSyncSession();
        for (Widget_Playback_Video *w : qAsConst(m_windows))
            w->stop();
    } else {
        for (Widget_Playback_Video *w : qAsConst(m_windows))
            if (w->isPlaying())
                w->stop();
    }
    m_calendar->setEnabled(true);
    // Both ladders go back to their first step, so the next group starts with code 6 for faster
    // and 4 for slower.
    m_syncFastStep = kFastFirstStep;
    m_syncSlowStep = kSlowestFirstStep;
    m_speedBar->hide();
    finishStop();
}

void widget_basic_playback::finishStop()
{
    m_speedBar->SetCurPlaySpeed(Widget_Playback_Video::kNormalSpeed);
    updateSpeedIcon(Widget_Playback_Video::kNormalSpeed);
    setPlayOrPauseState(false, kvpb::kPlayStateStopped);
    setSoundButtonOff();
    setControlBtnEnable();
}

// The code indexes kvpb::kSpeeds directly, so it must be one of the ladder codes, 1 to 4 or 6 to
// 9. On a refusal neither the button nor the speed label changes, and the callers keep their step.
bool widget_basic_playback::sendSyncSpeed(int code)
{
    if (SetSysPlayBackMode(QLatin1String(kvpb::kSpeeds[code].operation)) < 0)
        return false;
    setPlayOrPauseState(false, kvpb::kPlayStatePaused);
    emit updateSyncSpeed(QLatin1String(kvpb::kSpeeds[code].label));
    return true;
}

// Shared by the faster and slower buttons, which pass the window method to run. After normal play
// the window is first told to go back to its normal state, and it leaves snapshot mode before the
// step.
void widget_basic_playback::stepSelectedWindow(int (Widget_Playback_Video::*step)())
{
    if (!m_pCurWnd)
        return;
    if (m_normalPlay)
        m_pCurWnd->setBackToNormal();
    leaveSnapshotMode(m_pCurWnd);
    (m_pCurWnd->*step)();
    m_normalPlay = false;
    setPlayOrPauseState(false, kvpb::kPlayStatePaused);
}

void widget_basic_playback::fasterVideo()
{
    if (!m_syncMode)
        return stepSelectedWindow(&Widget_Playback_Video::faster);
    if (!m_syncSession)
        return;
    leaveSnapshotModes();
    // A change of direction resets the other ladder, so slower starts at its first step again
    // after any faster.
    m_syncSlowStep = kSlowestFirstStep;
    if (m_normalPlay)
        m_syncFastStep = kFastFirstStep;
    const int step = m_syncFastStep;
    if (sendSyncSpeed(step)) {
        // From normal play the presses send 6, 7, 8 and 9, and the one after 9 starts again at 6.
        // The step moves on only when the group accepted the speed, so a refused press tries the
        // same one again.
        m_syncFastStep = m_normalPlay ? kFastFirstStep + 1 : (step >= kFastLastStep ? kFastFirstStep : step + 1);
        m_normalPlay = false;
    }
}

void widget_basic_playback::slowerVideo()
{
    if (!m_syncMode)
        return stepSelectedWindow(&Widget_Playback_Video::slower);
    if (!m_syncSession)
        return;
    leaveSnapshotModes();
    m_syncFastStep = kFastFirstStep;
    if (m_normalPlay)
        m_syncSlowStep = kSlowestFirstStep;
    const int step = m_syncSlowStep;
    if (sendSyncSpeed(step)) {
        // Mirrors the faster ladder downwards: 4, 3, 2, 1 and then 4 again.
        m_syncSlowStep = m_normalPlay ? kSlowestFirstStep - 1 : (step <= kSlowLastStep ? kSlowestFirstStep : step - 1);
        m_normalPlay = false;
    }
}

// Takes a seek from the time control. Outside synchronous mode wndIndex names the window to move;
// in synchronous mode it is ignored and the whole group moves to the time on the selected day.
void widget_basic_playback::changePlayPos(QTime time, int wndIndex, bool byMouse)
{
    if (!m_syncMode) {
        Widget_Playback_Video *w = m_windows.value(wndIndex);
        if (!w)
            return;
        if (byMouse)
            w->clearTime();
        w->changeVideoPlayTime(time);
        return;
    }
    // A seek before the group plays starts it first. If that gives no session either, the seek is
    // dropped.
    if (!m_syncSession)
        playAll();
    if (!m_syncSession)
        return;
    const QString when = KvDateTime::toString(QDateTime(m_calendar->getSelectDate(), time), QLatin1String(kvpb::kDateTimeFormat));
    if (byMouse)
        for (Widget_Playback_Video *w : qAsConst(m_windows))
            w->clearTime();
    // Workstation sessions take the plain date and time; device sessions JSON.
    if (!m_remoteSource) {
        devBase::switchLocalPlayTime(0, m_syncSession, when.toUtf8().constData());
        // The pointer of a workstation group moves at once, without waiting for the next tick.
        m_timeCtrl->SetPointerPos(0, time.hour(), time.minute(), time.second(), true);
        return;
    }
    if (!m_syncDevice)
        return;
    const QByteArray text = kvpb::compact(QJsonObject{{QStringLiteral("curDateTime"), when}});
    // The seek returns once every member's recording is asked for at the
    // new time; the device answers later, and the window of a member it
    // refused tells it (that member plays on where it was). The pointer
    // follows the group's played time (onSyncTick), not the time asked for.
    if (m_syncDevice->switchRemotePlayTime(m_syncSession, text.constData()) != 0)
        message(kMsgSeekRefusedEnded);
}

// Asks the group for the time it is playing. An invalid time stands for no session, a failed call
// or an unreadable reply, so callers have to test it.
QTime widget_basic_playback::syncSecond() const
{
    if (!m_syncSession || (m_remoteSource && !m_syncDevice))
        return QTime();
    char buffer[kvpb::kTimeBufferBytes] = {};
    const int r = m_remoteSource ? m_syncDevice->getRemotePlayTime(m_syncSession, buffer, kvpb::kTimeBufferBytes)
                                 : devBase::getLocalCurTime(0, m_syncSession, buffer, kvpb::kTimeBufferBytes);
    if (r < 0)
        return QTime();
    // Ends the text even if the reply filled the whole buffer.
    buffer[kvpb::kTimeBufferBytes - 1] = 0;
    return QDateTime::fromString(QString::fromUtf8(buffer), QLatin1String(kvpb::kDateTimeFormat)).time();
}

void widget_basic_playback::onSyncTick()
{
    const QTime t = syncSecond();
    // The pointer keeps its last place when a time cannot be read; the next tick, a second later,
    // tries again.
    if (!t.isValid())
        return;
    m_timeCtrl->SetPointerPos(0, t.hour(), t.minute(), t.second(), true);
}

void widget_basic_playback::setSyncMode(bool on)
{
    // The mode cannot change under running windows: group and single play use different sessions.
    // The button and the options panel are set back to the mode that still holds.
    if (VideoisPlaying()) {
        message(kMsgSyncWhilePlaying);
        m_btnSync->setChecked(m_syncMode);
        m_searchConfig->setRemotePlayWay(!on);
        return;
    }
    m_syncMode = on;
    m_btnSync->setChecked(on);
    setPlayOrPauseState(false, kvpb::kPlayStateStopped);
    // The page, the windows, the tool strip and the grid each keep the mode for themselves, so all
    // of them have to be told.
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        w->setSyncPlay(on);
    m_btnSync->LoadImagePath(ResFun::GetPngResUrlByName(on ? QStringLiteral("playback/video-synchronization_new")
                                                           : QStringLiteral("playback/video-asynchronization_new"),
                                                        true, QStringLiteral("svg")),
                             QString(), 4, 2);
    setControlBtnEnable();
    m_ctrlBar->setSyncPlay(on);
    m_videos->setCurPlayMode(on);
}

// The same call serves the full-screen button, so it is made only while the grid really fills the
// screen.
void widget_basic_playback::closeVideos()
{
    if (m_videos->isFullscreen())
        m_videos->doFullscreen();
}

void widget_basic_playback::stopAllPlayBack(bool clearWindows)
{
    stopAll();
    // A plain stop keeps channels and files, so the play button can start them again. Clearing
    // drops both, which leaves the play button disabled.
    if (!clearWindows)
        return;
    for (Widget_Playback_Video *w : qAsConst(m_windows)) {
        m_timeCtrl->ClearWndRecFile(w->getWndIndex());
        w->showVideoCtrlBar(false);
        w->clearChannel();
    }
    setControlBtnEnable();
}

// Leaving the page stops playback, resets the tool strip and closes the fisheye dialog. In both
// directions the sound button goes off if the selected window has a channel.
void widget_basic_playback::openOrCloseSoundForPageChange(bool leaving)
{
    if (leaving) {
        if (m_syncMode)
            stopVideo();
        else
            stopAll();
        m_ctrlBar->ReNewControlbar();
        setFishDialog(false);
    }
    if (m_pCurWnd && m_pCurWnd->getChannel())
        setSoundButtonOff();
}

void widget_basic_playback::updateSpeed(quint32 code)
{
    // The window is taken from the signal's sender. Called directly there is none, and only the
    // buttons are refreshed.
    auto *w = qobject_cast<Widget_Playback_Video *>(sender());
    if (w && !m_syncMode) {
        m_playState = w->playState();
        setPlayOrPauseState(w->isPlaying() && m_playState == kvpb::kPlayStatePlaying, m_playState);
        updateSpeedIcon(static_cast<unsigned char>(code));
        m_speedBar->SetCurPlaySpeed(static_cast<unsigned char>(code));
    }
    setControlBtnEnable();
}

// Takes a speed code from the speed pop-up. In synchronous mode it goes to the group, and the
// ladder of its direction is moved to it; otherwise it goes to the selected window.
void widget_basic_playback::setVideoWndSpeed(unsigned char code)
{
    if (m_syncMode) {
        if (code == Widget_Playback_Video::kNormalSpeed) {
            normalPlayVideo();
        } else if (code >= kSlowLastStep && code <= kSlowestFirstStep) {
            m_syncSlowStep = code;
            sendSyncSpeed(code);
        } else if (code >= kFastFirstStep && code <= kFastLastStep) {
            m_syncFastStep = code;
            sendSyncSpeed(code);
        } else {
            // Codes outside the ladder repeat the faster step.
            sendSyncSpeed(m_syncFastStep);
        }
        updateSpeedIcon(code);
        return;
    }
    if (!m_pCurWnd)
        return;
    m_pCurWnd->setVideoSpeed(code);
    setPlayOrPauseState(code == Widget_Playback_Video::kNormalSpeed, kvpb::kPlayStatePaused);
    // Asks the window for its speed again instead of showing the requested code, in case the two
    // differ.
    updateSpeedIcon(m_pCurWnd->speed());
}

void widget_basic_playback::mouseDoubleRes()
{
    // True when this double click goes from a grid to the single view, false on the way back.
    const bool alone = m_curLayout != 0;
    if (alone) {
        m_layoutBeforeSingle = m_curLayout;
        SetScreenLayout(0);
    } else {
        // Without a remembered layout, layout 1 is shown.
        SetScreenLayout(m_layoutBeforeSingle >= 0 ? m_layoutBeforeSingle : 1);
    }
    const KvAppSettings *settings = KvAppSettings::instance();
    if (!settings || !settings->maximisedMainStreamEdition || m_syncSession)
        return;
    Widget_Playback_Video *w = m_pCurWnd;
    if (!w || !w->getChannel())
        return;
    // Remembered for the way back: a window on another stream is reopened with the main stream
    // when it fills the grid, and the next double click reopens it with the stream stored here. A
    // window already on the main stream is not reopened.
    if (alone)
        m_singleWndStream = w->streamTypeText();
    if (m_singleWndStream == QLatin1String(kMainStream))
        return;
    reopenWindow(w, alone ? QString::fromLatin1(kMainStream) : m_singleWndStream);
}

void widget_basic_playback::reopenWindow(Widget_Playback_Video *window, const QString &stream)
{
    kvChannelData *channel = window->getChannel();
    // Losing its channel stops the window and keeps where it was; a second
    // stop before would forget that it was stopped, and restorePlay with it.
    window->showVideoCtrlBar(false);
    window->clearChannel();
    m_timeCtrl->ClearWndRecFile(window->getWndIndex());
    m_searchKind = ButtonDaySearch;
    // Has to be set before the search, which takes the given stream only for a window with this
    // mark.
    window->setRestorePending(true);
    search(channel, window->getWndIndex(), stream);
}

void widget_basic_playback::showLayoutMenu() { kvpbpop::showLayoutMenu(m_layoutMenu, m_btnLayoutMenu); }

void widget_basic_playback::layoutMenuResponse(int layout)
{
    SetScreenLayout(layout);
    if (m_layoutMenu)
        m_layoutMenu->hide();
}

void widget_basic_playback::curIndexChangedRes(int index)
{
    // Without a selected window the fisheye dialog has nothing to show, so it closes.
    if (!m_pCurWnd) {
        setFishDialog(false);
        return;
    }
    // An index outside the list gives null and is ignored. For a valid one the tree, the sound and
    // the buttons follow the newly selected window, since several of the buttons depend on whether
    // that window plays.
    if (Widget_Playback_Video *w = m_windows.value(index)) {
        m_videos->setCurSelWnd(w);
        syncPlayBackGroupTree(w);
        followSelectionSound(w);
        setControlBtnEnable();
        // The open fisheye dialog follows the selected window.
        if (w->isPlaying() && m_fisheyeDialog->isVisible())
            onBtnFisheyeClicked();
    }
}
