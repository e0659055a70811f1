/*
 * Runs the smart playback page: it asks a device for the recordings of one channel that match the
 * marked part of the picture, draws the hits on the time line and plays them in a single window.
 * Searches are asynchronous. Each one hands a Search record to startRecordSearch; customEvent gets
 * it back with every answer and passes it to onMonthAnswer or onDayAnswer. Both report the end of
 * a search to answered(), and the last end runs StopWaitForDialg, which shows the result and
 * clears up. The searches share m_searchKind, m_answered and m_searches, so month, button and drop
 * searches call clearSearchParam before they start.
 */
#include "Widget_Playback_Smart.h"
#include "kvpopupwidget.h"
#include "KvVolumeWidget.h"
#include "kvPlaybackPopups.h"
#include "Widget_Playback_PlayControl.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Controlbar.h"
#include "Widget_Playback_Option.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Videos.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"
#include "kvRecordBars.h"
#include "kvTreeModel.h"
#include "KvPlayBackModelDelege.h"
#include "KvTreeView.h"
#include "kvTreeModelProxy.h"
#include "widget_playback_SmartRect.h"
#include "kvTreeEnv.h"
#include "kvBaseLineEdit.h"
#include "kvChannelTreePane.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace kvpb_smartpage {

constexpr int kSmartMsgMs = 3000;
constexpr int kLeftPaneWidth = 270;
constexpr int kBarHeight = 60;
constexpr int kFilterHeight = 35;
constexpr int kBarButton = 48;
constexpr int kPaneIcon = 20;
// One pixel of the grid's background frames the window.
constexpr int kWindowSpacing = 1;
// All 32 bits set, so a region word with this value leaves out no cell.
constexpr quint32 kWholePicture = 0xFFFFFFFFu;
// The value of 32 set bits, written as a double because JSON numbers are kept as doubles.
constexpr double kAllTypes = 4294967295.0;
// Upper limit of the cleared search records that clearSearchParam keeps in m_retired.
constexpr int kRetiredSearches = 64;
// The kMsg values are ids of language strings, which message() loads and shows.
constexpr int kMsgNoRecord = 152;
constexpr int kMsgSomeRecords = 153;
constexpr int kMsgNoAuthority = 180;
constexpr int kMsgSpanInvalid = 473;
constexpr int kMsgNoMonthRecord = 767;
constexpr int kMsgPlaying = 768;
constexpr int kMsgNoChannel = 1115;
constexpr int kMsgOneChannel = 1263;
constexpr int kMsgNoSmartSearch = 1316;
// The page has no stream choice and searches the main stream on: a notice
// of its own, not the one that asks for the sub stream.
constexpr int kMsgMiradRelayMain = 4130;
constexpr int kMsgNoReverse = 1039;
constexpr int kTextSearchOptions = 763;
// 1265 is "Clear all" (the clear button here, the schedule, e-map and preset
// buttons): the search button and the options button tell what they do with
// ids of their own.
constexpr int kTipWholePictureSearch = 3600;
// Compared in search() with the stream text from the options panel, so it must match that text
// letter for letter.
const char *const kMainStreamText = "main stream";
constexpr int kSmartCheckKind = 3;

// The name serves as object name and as key in m_buttons, and the tip is a language string id. A
// name that starts with '|' stands for a stretch and has no picture.
struct BarButton {
    const char *name;
    const char *picture;
    int tip;
};
// Listed in the order of the bar from left to right. The '|' entry pushes the two area search
// buttons to the right end. The names are looked up again through button(), so a changed name here
// must be changed there too.
const BarButton kBarButtons[] = {
    {"m_pBtnPlay", "playback/Play", 190},
    {"m_pBtnStop", "playback/Stop", 266},
    {"m_pBtnPlayControl", "playback/faster_nor", 962},
    {"m_pBtnReverse", "playback/Backward", 1025},
    {"m_pBtnSlower", "playback/slower", 1024},
    {"m_pBtnFaster", "playback/Forward", 1023},
    {"m_pBtnPlaySingle", "playback/Single", 963},
    {"m_pBtnSound", "playback/Mute", 253},
    {"|", nullptr, 0},
    {"smarttoolbtn", "playback/SmartReSearch", 1264},
    {"ClearToolbtn", "playback/ClearSmart", 1265},
};

} // namespace kvpb_smartpage

// One search sent to the device, owned through the outstanding searches.
struct Widget_Playback_Smart::Search {
    // The time line row that receives the hits; a month search leaves it at 0 and does not use it.
    int wndIndex = 0;
    quint64 channel = 0;
    // The id is kept rather than the device pointer, so that clearSearchParam looks the device up
    // anew when it stops the search.
    quint64 deviceId = 0;
    QDate month; // month searches only
};

// Builds the search pane, the window, the button bar and the time line, then makes the
// connections. The order counts: setControlBtnEnable reads m_window, m_timeCtrl and the button
// table, so it can be called only once these exist.
Widget_Playback_Smart::Widget_Playback_Smart(QWidget *parent) : QWidget(parent)
{
    using namespace kvpb_smartpage;
    setObjectName(QStringLiteral("Widget_Playback_Smart"));
    // Read once: a change of calendar mode takes effect on the month searches when the page is
    // built again.
    m_persianMonths = KvDate::isPersianMode();
    auto *grid = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    auto *leftPane = new QWidget(this);
    leftPane->setObjectName(QStringLiteral("m_pLayoutLeft"));
    leftPane->setFixedWidth(kLeftPaneWidth);
    leftPane->setLayout(left);
    m_filter = new kvBaseLineEdit(leftPane);
    m_filter->setObjectName(QStringLiteral("m_fiterChannel"));
    m_filter->setPlaceholderText(LoadStringFromID(475));
    m_filter->setMinimumHeight(kFilterHeight);
    m_filter->setClearButtonEnabled(true);
    QAction *find = m_filter->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))),
                                        QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, &Widget_Playback_Smart::FilterOrg);
    connect(m_filter, &QLineEdit::textChanged, this, &Widget_Playback_Smart::FilterOrg);
    left->addWidget(m_filter);
    // The channel tree with the smart check boxes (one channel at a time).
    m_tree = new KvTreeView(leftPane);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setIconSize(QSize(24, 24));
    m_tree->setChannelDragEnabled(true);
    m_tree->setMouseTracking(true);
    m_tree->header()->hide();
    auto *proxy = m_proxy = new kvTreeModelProxy(1, this);
    proxy->setDynamicSortFilter(true);
    proxy->setRexType(kvpb::playbackTreeRexType());
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel()) {
        proxy->setSourceModel(model);
        model->resetsmartPlaybackCheckLs();
        // Login type 0 works with the smart checks of the tree. For another type the constructor
        // ends by adding the channels of the logged-in device, if there is one.
        if (Model_ServiceLocator::kv_nLoginType == 0)
            connect(model, &kvTreeModel::UpdataSmartPlayback, this, &Widget_Playback_Smart::UpdataSmartPlaybackRes);
    }
    if (Model_ServiceLocator::kv_nLoginType == 0)
        connect(m_tree, &QTreeView::doubleClicked, this, &Widget_Playback_Smart::onTreeViewDoubleClicked);
    m_tree->setModel(proxy);
    m_tree->setProxyModel(proxy);
    auto *delegate = new KvPlayBackModelDelege(kSmartCheckKind, m_tree);
    delegate->setProxyModel(proxy);
    m_tree->setItemDelegate(delegate);
    m_tree->expandAll();
    left->addWidget(m_tree, 1);
    m_paneLayout = left;
    m_calendar = new KvCalendar(QDate::currentDate(), false, false, leftPane);
    left->addWidget(m_calendar);
    // The compact panel for a direct login to a compact-interface device;
    // both in their smart layout, shown only as a pop-up.
    m_option = Widget_Playback_SearchConfig::create(nullptr, Widget_Playback_SearchConfig::SmartSearchPage);
    // The search options, shown as a pop-up beside their button.
    auto *optionRow = new QHBoxLayout;
    optionRow->setContentsMargins(0, 0, 0, 0);
    auto *optionLabel = new QLabel(LoadStringFromID(kTextSearchOptions), leftPane);
    optionLabel->setObjectName(QStringLiteral("m_pSearchConfigLab"));
    m_btnSearchConfig = new QPushButton(leftPane);
    m_btnSearchConfig->setObjectName(QStringLiteral("tablebtn"));
    m_btnSearchConfig->setToolTip(LoadStringFromID(kTextSearchOptions));
    m_btnSearchConfig->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/FilterBtn"), true,
                                                                QStringLiteral("svg"))));
    optionRow->addWidget(optionLabel, 1);
    optionRow->addWidget(m_btnSearchConfig);
    left->addLayout(optionRow);
    m_btnSearch = new QPushButton(LoadStringFromID(475), leftPane);
    m_btnSearch->setObjectName(QStringLiteral("tablebtn"));
    m_btnSearch->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchBtn"), true,
                                                          QStringLiteral("svg"))));
    m_btnSearch->setIconSize(QSize(kPaneIcon, kPaneIcon));
    m_btnSearchConfig->setIconSize(QSize(kPaneIcon, kPaneIcon));
    m_btnSearch->setToolTip(LoadStringFromID(kTipWholePictureSearch));
    left->addWidget(m_btnSearch);
    // The search pane collapses into a side bar.
    auto *dock = new KvDockSideBar(this);
    dock->setWidget(leftPane);
    grid->addWidget(dock, 0, 0);

    auto *right = new QVBoxLayout;
    right->setSpacing(3);
    // The window sits in the grid container in smart mode, whose menu
    // offers neither fisheye nor full screen.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("m_pVideosframe"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget(frame);
    stack->setObjectName(QStringLiteral("m_pVideosStackedWidget"));
    frameLayout->addWidget(stack);
    m_videos = new Widget_Playback_Videos(stack);
    m_videos->setCurSmartMode(true);
    stack->addWidget(m_videos);
    stack->setCurrentWidget(m_videos);
    QGridLayout *videosLayout = m_videos->replaceLayout(kWindowSpacing);
    m_window = new Widget_Playback_Video(m_videos, this);
    m_window->setWndIndex(0);
    m_window->setSmartSearchEnable(true);
    m_window->setSmart(true);
    // The time line shows the search's hits, not the recordings: the player
    // is told of none, so that the time between two hits plays as recorded.
    m_window->tellNoRecordings();
    videosLayout->addWidget(m_window, 0, 0);
    m_videos->setCurSelWnd(m_window);
    m_pCurWnd = m_window;
    connect(m_videos, &Widget_Playback_Videos::exitFullscreen, stack,
            [this, stack] { stack->setCurrentWidget(m_videos); });
    // The window's menu plays and stops the window itself: the page's play
    // state, buttons and calendar follow, so that the bar's play button then
    // starts (or pauses) the window as it shows.
    connect(m_videos, &Widget_Playback_Videos::onVideoPlayStateChange, this, [this](bool playing) {
        if (!playing) {
            stopVideo();
            return;
        }
        // A play report from a window that is not playing leaves the page as it is.
        if (!m_window->isPlaying())
            return;
        // Taken before setPlayOrPauseState overwrites m_playState. It keeps smartPlayBackSig(true)
        // to the change from stopped to playing, so that a resume after a pause does not send it
        // again.
        const bool wasStopped = m_playState == kvpb::kPlayStateStopped;
        setPlayOrPauseState(!m_window->isPaused(), m_window->isPaused() ? kvpb::kPlayStatePaused
                                                                         : kvpb::kPlayStatePlaying);
        m_calendar->setEnabled(false);
        setControlBtnEnable(true);
        if (wasStopped)
            emit smartPlayBackSig(true);
    });
    right->addWidget(frame, 1);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("m_pControlBar"));
    bar->setFixedHeight(kBarHeight);
    // A child widget does not paint its palette's background by itself; without this the dark
    // plate would not show.
    bar->setAutoFillBackground(true);
    QPalette plate = bar->palette();
    plate.setColor(QPalette::Window, QColor(0x1f, 0x22, 0x26));
    bar->setPalette(plate);
    auto *barRow = new QHBoxLayout(bar);
    for (const BarButton &b : kBarButtons) {
        // Handled before a button is made, since the picture of this entry is null.
        if (b.name[0] == '|') {
            barRow->addStretch(1);
            continue;
        }
        auto *btn = new KvClientSvgPushBtn(bar);
        btn->setObjectName(QLatin1String(b.name));
        btn->setFixedSize(kBarButton, kBarButton);
        btn->setToolTip(LoadStringFromID(b.tip));
        btn->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(b.picture), true, QStringLiteral("svg")),
                           QString(), 4, 2);
        barRow->addWidget(btn);
        m_buttons.insert(QLatin1String(b.name), btn);
    }
    right->addWidget(bar);
    right->addSpacing(10);
    m_timeCtrl = new Widget_Playback_TimeCtrl(this, 1);
    m_timeCtrl->setSearchChlNum(0);
    right->addWidget(m_timeCtrl);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);
    m_window->setTimeControl(m_timeCtrl);
    m_ctrlBar = new Widget_Playback_Controlbar(m_videos);
    m_ctrlBar->hide();
    m_ctrlBar->setParent1(m_videos);
    // As an event filter the control bar sees the window's events before the window does,
    // including the Enter event that StopWaitForDialg posts after a drop search.
    m_window->installEventFilter(m_ctrlBar);
    m_window->setControlbar(m_ctrlBar);
    // The speed pop-up; its button is not offered on this page.
    m_speedBar = new Widget_Playback_PlayControl(this);
    m_speedBar->hide();
    button(QStringLiteral("m_pBtnPlayControl"))->hide();
    button(QStringLiteral("m_pBtnPlay"))->setEnabled(false);
    button(QStringLiteral("m_pBtnStop"))->setEnabled(false);
    // No search has filled the time line yet, so this leaves the whole set of play buttons
    // disabled.
    setControlBtnEnable(false);

    connect(m_btnSearch, &QPushButton::clicked, this, &Widget_Playback_Smart::searchRecFilesByDay);
    connect(button(QStringLiteral("smarttoolbtn")), &QPushButton::clicked, this, [this] { areaOperation(true); });
    connect(button(QStringLiteral("ClearToolbtn")), &QPushButton::clicked, this, [this] { areaOperation(false); });
    connect(button(QStringLiteral("m_pBtnPlay")), &QPushButton::clicked, this, &Widget_Playback_Smart::playOrPause);
    connect(button(QStringLiteral("m_pBtnStop")), &QPushButton::clicked, this, &Widget_Playback_Smart::stopVideo);
    connect(button(QStringLiteral("m_pBtnSlower")), &QPushButton::clicked, this, [this] {
        leaveSnapshotMode();
        m_window->slower();
        // Play picture with the paused state, although the window runs on at another speed: the
        // next press of the play button then takes the paused branch of playOrPause and returns to
        // normal speed. Faster, single step and reverse use the same pairing.
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
    });
    connect(button(QStringLiteral("m_pBtnFaster")), &QPushButton::clicked, this, [this] {
        leaveSnapshotMode();
        m_window->faster();
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
    });
    connect(button(QStringLiteral("m_pBtnPlaySingle")), &QPushButton::clicked, this, [this] {
        m_window->single();
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
    });
    connect(button(QStringLiteral("m_pBtnReverse")), &QPushButton::clicked, this, [this] {
        // Only the line's own recorders play backwards.
        if (Model_ServiceLocator::getChFactoryType(m_window->getChannel()) != 0) {
            message(kvpb_smartpage::kMsgNoReverse);
            return;
        }
        // Zero means that the window took up reverse play. On another result the buttons, the
        // state and the snapshot mode stay as they were.
        if (m_window->reverse() == 0) {
            leaveSnapshotMode();
            setPlayOrPauseState(false, kvpb::kPlayStatePaused);
        }
    });
    // The sound button opens the volume pop-up, whose switch opens the sound.
    m_volume = new KvVolumeWidget(this);
    m_volume->init(KvVolumeWidget::kSound);
    m_volume->hide();
    connect(button(QStringLiteral("m_pBtnSound")), &QPushButton::clicked, this, [this] {
        kvpbpop::toggleVolume(m_volume, button(QStringLiteral("m_pBtnSound")), m_window->isPlaying());
    });
    connect(m_volume, &KvVolumeWidget::volumepageclose, this,
            [this] { kvpbpop::volumeClosed(m_volume, button(QStringLiteral("m_pBtnSound"))); });
    connect(m_volume, &KvVolumeWidget::setVolumeReq, this, [this](int v) { m_window->setVolume(v); });
    connect(m_volume, &KvVolumeWidget::SoundControlReq, this, [this](bool open) {
        if (open) {
            m_window->openSound();
            // The level is sent again after opening, so that the sound starts at what the pop-up
            // shows.
            m_window->setVolume(m_volume->volume());
        } else {
            m_window->closeSound();
        }
        // The picture follows the switch and not the level: open sound at volume 0 still shows the
        // volume picture.
        button(QStringLiteral("m_pBtnSound"))
            ->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(open ? "playback/Volume" : "playback/Mute"), true,
                                                       QStringLiteral("svg")),
                            QString(), 4, 2);
    });
    connect(button(QStringLiteral("m_pBtnPlayControl")), &QPushButton::clicked, this, [this] {
        if (m_speedBar->isVisible()) {
            m_speedBar->hide();
            return;
        }
        QWidget *b = button(QStringLiteral("m_pBtnPlayControl"));
        // The pop-up is a top-level window, so the button's position is mapped to the screen. With
        // a button 48 high the bar opens 53 below its top edge, which leaves a gap of 5.
        m_speedBar->move(b->mapToGlobal(QPoint(0, b->height() + 5)));
        m_speedBar->show();
    });
    connect(m_speedBar, &Widget_Playback_PlayControl::updatePlaySpeed, this, [this](unsigned char code) {
        m_window->setVideoSpeed(code);
        setPlayOrPauseState(code == Widget_Playback_PlayControl::kNormal, kvpb::kPlayStatePaused);
        // A speed the device refuses leaves the window at its own: the
        // button shows the speed the window kept.
        updateSpeedIcon(m_window->speed());
    });
    connect(m_btnSearchConfig, &QPushButton::clicked, this,
            [this] { kvpbpop::showSearchOptions(m_option, m_btnSearchConfig); });
    connect(m_calendar, &KvCalendar::monthChanged, this, &Widget_Playback_Smart::searchCalendarRecFilesByMonth);
    connect(m_timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos, this, [this](QTime t, int, bool byMouse) {
        if (byMouse)
            m_window->clearTime();
        m_window->changeVideoPlayTime(t);
    });
    connect(m_window, &Widget_Playback_Video::updateVideoSpeed, this, &Widget_Playback_Smart::updateSpeed);
    connect(m_window, &Widget_Playback_Video::searhRequest, this, &Widget_Playback_Smart::searchResponseByDrag);
    connect(m_window, &Widget_Playback_Video::openDragDev, this, &Widget_Playback_Smart::openDragDevResp);
    if (Model_ServiceLocator::kv_nLoginType != 0 && Model_ServiceLocator::getDevForDevLogin())
        addDevLoginChannels();
}

Widget_Playback_Smart::~Widget_Playback_Smart()
{
    // Playing ends first, while the time line, the control bar and the pop-ups, which are children
    // of this page, still exist.
    m_window->stop();
    // A record is either in m_searches or, once cleared, in m_retired, never in both, so the two
    // deletions free each record once.
    for (Search *s : m_searches.keys())
        delete s;
    qDeleteAll(m_retired);
    delete m_option;
}

// An unknown name gives null. The callers use the result without a test, so they must pass a name
// from kBarButtons.
KvClientSvgPushBtn *Widget_Playback_Smart::button(const QString &name) const { return m_buttons.value(name); }

void Widget_Playback_Smart::message(int id) const
{
    // Without a message helper the text is dropped silently.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), kvpb_smartpage::kSmartMsgMs);
}

// Chooses where the channels come from: m_source, when set, overrides the rest, then the check
// boxes of a device login, then the smart checks of the tree. Without a tree model the list is
// empty, which the callers treat as no channel chosen.
QList<kvChannelData *> Widget_Playback_Smart::checkedChannels() const
{
    if (m_source)
        return m_source();
    if (m_checkBoxMode)
        return getDevLoginCkChannel();
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    return model ? model->getSmartChannel() : QList<kvChannelData *>();
}

// ---- month searches ----

void Widget_Playback_Smart::UpdataSmartPlaybackRes(kvChannelData *channel)
{
    // The marks go before the test, so unchecking a channel leaves a calendar without marks and
    // starts no search.
    m_dayMarks.clear();
    m_calendar->clearAllRecordFlag();
    if (channel && checkedChannels().contains(channel))
        searchRecFilesByMonth(channel);
}

// Runs when the calendar shows another month. The old marks are wiped at once, even if no search
// follows because no channel, or more than one, is checked.
void Widget_Playback_Smart::searchCalendarRecFilesByMonth()
{
    m_dayMarks.clear();
    m_calendar->clearAllRecordFlag();
    const QList<kvChannelData *> channels = checkedChannels();
    if (channels.size() > 1) {
        message(kvpb_smartpage::kMsgOneChannel);
        return;
    }
    if (!channels.isEmpty())
        searchRecFilesByMonth(channels.first());
}

bool Widget_Playback_Smart::searchRecFilesByMonth(kvChannelData *channel)
{
    // A month shown before this one may still be answering: its marks are
    // not this month's, and its end must not count as this search's.
    clearSearchParam();
    m_searchKind = MonthSearch;
    // Both counters restart together, because answered() compares them to find the end of a month
    // search.
    m_sent = 0;
    m_answered = 0;
    DeviceIteminfo *d = channel ? channel->getDevice() : nullptr;
    if (!d || !d->m_conn)
        return false;
    // The marks belong to the one smart-checked channel of the tree.
    if (!m_checkBoxMode && Model_ServiceLocator::kv_nLoginType == 0 && checkedChannels().size() > 1) {
        message(kvpb_smartpage::kMsgOneChannel);
        return false;
    }
    const bool sent = searchMonth(d, channel, 1);
    // A Persian calendar month also holds days of the Gregorian month before.
    if (m_persianMonths && sent)
        searchMonth(d, channel, 2);
    // Tells whether the first request went out. If only the second one fails the result is still
    // true, and since m_sent is then 1, the wait ends with the first search.
    return sent;
}

// Sends one request for a month and files its record. callIndex 1 asks for the month shown,
// another value for the month before it. Returns false, with nothing filed, when the search could
// not be started.
bool Widget_Playback_Smart::searchMonth(DeviceIteminfo *d, kvChannelData *channel, int callIndex)
{
    auto *record = new Search;
    record->channel = channel->getNO();
    record->deviceId = d->deviceId();
    record->month = m_calendar->GetCurrentDate();
    // addMonths shortens the day where needed, so 31 March becomes the last day of February
    // instead of slipping into March. The request carries year and month only.
    if (callIndex != 1)
        record->month = record->month.addMonths(-1);
    m_window->setChannel(channel);
    // The channel number goes out as a double because QJsonValue has no unsigned 64-bit form;
    // whole numbers up to 2 to the power of 53 stay exact. The types are not taken from the
    // options panel, so a day counts whatever type of recording it holds.
    const QJsonObject request{{QStringLiteral("channel"), double(channel->getNO())},
                              {QStringLiteral("record type"), kvpb_smartpage::kAllTypes},
                              {QStringLiteral("record type ex"), QJsonArray{kvpb_smartpage::kAllTypes}},
                              {QStringLiteral("stream type"), m_option->getStreamType(d->isSupportSubType())},
                              {QStringLiteral("time"), KvDate::toString(record->month, QStringLiteral("yyyy-MM"))},
                              {QStringLiteral("enable_smart_search"), 1}};
    // The record travels with the request as user pointer and comes back in the answer events, so
    // it must outlive the search. The false here asks for a month search, where search() passes
    // true.
    void *handle = kvpb::startRecordSearch(d->m_conn, false, request, this, record);
    // A failed start has not reached m_searches, so nobody else would free the record.
    if (!handle) {
        delete record;
        return false;
    }
    // Counted only after a successful start; otherwise answered() would wait for an end that never
    // comes.
    ++m_sent;
    m_searches.insert(record, handle);
    return true;
}

// Collects the days of a month search one answer at a time. They stay in m_dayMarks until
// StopWaitForDialg sets them in the calendar together. Only the End answer counts towards the end
// of the wait; a refusal for lack of authority shows its message and leaves the search open.
void Widget_Playback_Smart::onMonthAnswer(Search *record, const QByteArray &text)
{
    QDate date;
    switch (kvrecordbars::readMonthAnswer(text, record->month, date)) {
    case kvrecordbars::MonthAnswer::End:
        answered();
        break;
    case kvrecordbars::MonthAnswer::NoAuthority:
        message(kvpb_smartpage::kMsgNoAuthority);
        break;
    case kvrecordbars::MonthAnswer::Day:
        m_dayMarks.append(date);
        break;
    case kvrecordbars::MonthAnswer::Other:
        break;
    }
}

// ---- day searches ----

void Widget_Playback_Smart::searchRecFilesByDay()
{
    using namespace kvpb_smartpage;
    // Ends a month search that is still running, whose answers would otherwise be counted with
    // those of the day search.
    clearSearchParam();
    m_dayMarks.clear();
    m_searchKind = ButtonDaySearch;
    m_answered = 0;
    const QList<kvChannelData *> channels = checkedChannels();
    // Locked against a second press while the search runs. Every way out has to unlock it again:
    // refuse() does so for the checks, the else branch below for a failed start, and
    // StopWaitForDialg for a finished search.
    m_btnSearch->setEnabled(false);
    const auto refuse = [this](int id) {
        message(id);
        m_btnSearch->setEnabled(true);
    };
    if (channels.isEmpty())
        return refuse(kMsgNoChannel);
    if (channels.size() > 1)
        return refuse(kMsgOneChannel);
    // first() needs a list that is not empty, so the two tests of the count must stay above it.
    kvChannelData *channel = channels.first();
    DeviceIteminfo *d = channel->getDevice();
    // Devices without parameter data pass this test; only one that reports no smart search is
    // refused.
    if (d && d->m_paramWrap && !d->m_paramWrap->isSupportSmartSearch())
        return refuse(kMsgNoSmartSearch);
    if (!m_calendar->curMonthHasRecord())
        return refuse(kMsgNoMonthRecord);
    if (m_window->isPlaying())
        return refuse(kMsgPlaying);
    // Old hits must go before the new search: StopWaitForDialg judges success by the number of
    // files in this row.
    m_timeCtrl->ClearWndRecFile(0);
    m_window->showVideoCtrlBar(false);
    m_window->clearChannel();
    // smartStartDialog has its counterpart in the smartStopDialog of StopWaitForDialg. If the
    // search does not start, neither is sent.
    if (search(channel, m_window->getWndIndex(), true))
        emit smartStartDialog();
    else
        m_btnSearch->setEnabled(true);
}

// Starts a day search on the selected date and returns at once; the hits arrive later through
// customEvent. With wholePicture the marked cells are ignored and reset, otherwise they are sent
// along. Returns false for a channel without a connected device, an invalid time span or a search
// that would not start. The window already holds the new channel in the last two cases.
bool Widget_Playback_Smart::search(kvChannelData *channel, int wndIndex, bool wholePicture)
{
    using namespace kvpb_smartpage;
    DeviceIteminfo *d = channel ? channel->getDevice() : nullptr;
    if (!d || !d->m_conn)
        return false;
    m_window->setChannel(channel);
    m_recordMask = m_option->getRecordType(d->isIPCDevice());
    const QJsonValue types = m_option->getRecordTypeEx();
    const QString stream = m_option->getStreamType(false);
    // Kept as members because onDayAnswer clips the hits with them long after this call has
    // returned.
    m_spanBegin = m_option->getStartTime();
    m_spanEnd = m_option->getEndTime();
    const QDate date = m_calendar->getSelectDate();
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->isMirad && d->m_relayMode && stream == QLatin1String(kMainStreamText))
        message(kMsgMiradRelayMain);
    const QString begin = KvDate::toString(date, QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + m_spanBegin;
    const QString end = KvDate::toString(date, QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + m_spanEnd;
    m_window->setStartRecoedInfo(begin, end, stream, m_recordMask, types.toArray());
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    // The begin must lie before the end: 08:00:00 to 08:00:00 is refused like 10:00:00 to
    // 08:00:00. Both texts carry the same date, so a span cannot run past midnight.
    if (!(QDateTime::fromString(begin, format) < QDateTime::fromString(end, format))) {
        message(kMsgSpanInvalid);
        return false;
    }
    QJsonArray region;
    // Null for a whole-picture search, which ends the loop below at once and leaves anyMarked
    // false.
    const quint32 *marked = wholePicture ? nullptr : m_window->getSmartRegion();
    bool anyMarked = false;
    for (int i = 0; marked && i < kRegionWords; ++i)
        anyMarked = anyMarked || marked[i] != 0;
    // The clear button makes the same call, so no marked cells stay on show that this search did
    // not use.
    if (wholePicture)
        m_window->updateSmartWndRect(1);
    // Nothing marked searches the whole picture.
    for (int i = 0; i < kRegionWords; ++i)
        region.append(double(anyMarked ? marked[i] : kWholePicture));
    QJsonObject request{{QStringLiteral("channel"), double(channel->getNO())},
                        {QStringLiteral("record type"), double(m_recordMask)},
                        {QStringLiteral("stream type"), stream},
                        {QStringLiteral("end time"), end},
                        {QStringLiteral("begin time"), begin},
                        {QStringLiteral("enable_smart_search"), 1},
                        {QStringLiteral("smart_region"), region}};
    // The extended types are left out when the options panel gives none, rather than sent as an
    // empty list.
    if (types.isArray() && !types.toArray().isEmpty())
        request.insert(QStringLiteral("record type ex"), types.toArray());
    if (d->m_paramWrap && d->m_paramWrap->isNewRecordSearch())
        request.insert(QStringLiteral("detail info"), true);
    auto *record = new Search;
    record->wndIndex = wndIndex;
    record->channel = channel->getNO();
    record->deviceId = d->deviceId();
    void *handle = kvpb::startRecordSearch(d->m_conn, true, request, this, record);
    // As in searchMonth, the record is freed here because it was never filed.
    if (!handle) {
        delete record;
        return false;
    }
    m_searches.insert(record, handle);
    return true;
}

// Takes one answer of a day search: a recording, a notice or the end. The end comes in several
// forms, namely text that is empty or not JSON, a JSON value other than an object, and an empty
// object. Each of these counts once in answered(), while a recording goes straight to the time
// line.
void Widget_Playback_Smart::onDayAnswer(Search *record, const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject() && !doc.isNull()) {
        answered();
        return;
    }
    // fromJson gives a null document both for broken text and for the plain word null, so the text
    // itself has to tell them apart. Broken or empty text ends the search; the word null does not.
    if (text.trimmed().isEmpty() || (doc.isNull() && text.trimmed() != "null")) {
        answered();
        return;
    }
    if (doc.isNull())
        return; // a JSON null
    const QJsonObject o = doc.object();
    if (o.isEmpty()) {
        answered();
        return;
    }
    // Such an item holds no recording to draw, and it does not end the search either.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority"))
        return;
    _recfile_info_t file;
    if (!kvrecordbars::readRecordItem(text, o, file))
        return;
    // The span stored when the search began is used, so changing the options panel during the
    // search does not alter how its hits are cut.
    const QTime spanBegin = QTime::fromString(m_spanBegin, QStringLiteral("hh:mm:ss"));
    const QTime spanEnd = QTime::fromString(m_spanEnd, QStringLiteral("hh:mm:ss"));
    if (!kvrecordbars::clipToDay(file.detail, m_calendar->getSelectDate(), spanBegin, spanEnd))
        return;
    file.fillColor = QColor::fromRgba(kHitColour);
    // Made after the clipping, so the texts agree with the times that are drawn.
    file.beginText = kvrecordbars::dateTimeText(file.detail.begin);
    file.endText = kvrecordbars::dateTimeText(file.detail.end);
    // Filed under the window index of the record, the same row that StopWaitForDialg counts.
    m_timeCtrl->AddWndRecTime(record->wndIndex, file, file.detail.type, file.detail.newType, nullptr);
}

// Counts one finished search and ends the wait after the last. In Persian mode a month search
// sends two requests: the first end gives 1 of 2 and waits on, the second gives 2 of 2 and runs
// StopWaitForDialg. A day search is measured against the records still filed.
void Widget_Playback_Smart::answered()
{
    ++m_answered;
    const int expected = m_searchKind == MonthSearch ? m_sent : m_searches.size();
    if (m_answered >= expected)
        StopWaitForDialg();
}

void Widget_Playback_Smart::customEvent(QEvent *event)
{
    const int type = int(event->type());
    // The type has to be tested before the cast below, which is right for these two events only.
    if (type != kvevent::RecordSearchByDay && type != kvevent::RecordSearchByMonth)
        return QWidget::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    auto *record = static_cast<Search *>(e->user);
    // Answers of searches already cleared are dropped.
    if (!record || !m_searches.contains(record))
        return;
    // Null data becomes an empty text, which onDayAnswer reads as the end of the search.
    const QByteArray text(e->data ? e->data : "");
    if (type == kvevent::RecordSearchByMonth)
        onMonthAnswer(record, text);
    else
        onDayAnswer(record, text);
}

// Ends the wait after the last answer: a month search marks its days, a day search reports how
// much it found and starts play if that was put off. The records are counted before
// clearSearchParam empties the list, so that call has to stay last.
void Widget_Playback_Smart::StopWaitForDialg()
{
    using namespace kvpb_smartpage;
    emit smartStopDialog();
    // Stays false after a month search or a search without hits. setControlBtnEnable still leaves
    // play and stop usable if the time line holds files from before.
    bool enable = false;
    if (m_searchKind == MonthSearch) {
        for (const QDate &d : qAsConst(m_dayMarks))
            m_calendar->setRecordFlag(d);
    } else {
        const int asked = m_searches.size();
        int found = 0;
        for (auto it = m_searches.cbegin(); it != m_searches.cend(); ++it) {
            if (m_timeCtrl->getAllRecFilesCount(it.key()->wndIndex) > 0) {
                ++found;
                m_window->showVideoCtrlBar(true);
            }
        }
        if (found == 0) {
            message(kMsgNoRecord);
        } else {
            enable = true;
            // m_playAfterSearch is tested first, so play() is not called for a search that did not
            // ask for it.
            if (m_playAfterSearch && m_window->play()) {
                setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
                m_calendar->setEnabled(false);
            }
            // The window is told that the mouse has entered it. The event is posted, so it is
            // handled after this function has finished.
            if (m_searchKind == DropDaySearch)
                QCoreApplication::postEvent(m_window, new QEvent(QEvent::Enter));
            else if (found < asked)
                message(kMsgSomeRecords);
        }
    }
    // Reset whether play started or not, so that a later search does not start playing by itself.
    m_playAfterSearch = false;
    setControlBtnEnable(enable);
    m_btnSearch->setEnabled(true);
    clearSearchParam();
}

// Stops the outstanding searches and moves their records to m_retired. From then on customEvent no
// longer finds them in m_searches and drops their late answers. It can be called with no search
// open and then does nothing but trim the retired list.
void Widget_Playback_Smart::clearSearchParam()
{
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
        if (it.value()) {
            // A login to a single device has just that device, while otherwise it is found by the
            // stored id. If the device is gone or not connected there is nothing to stop, but the
            // record is retired all the same.
            DeviceIteminfo *d = Model_ServiceLocator::kv_nLoginType == 1 ? Model_ServiceLocator::getDevForDevLogin()
                                                                          : kvTreeEnv::instance()->deviceById(it.key()->deviceId);
            if (d && d->m_conn)
                d->m_conn->stopRecordSearch(it.value());
        }
        // Answers of this search may still be queued: its record is kept
        // for a while, so that no new search is made at its address and
        // takes them for its own.
        m_retired.append(it.key());
    }
    m_searches.clear();
    // The oldest records go first: with 65 in the list one is freed and 64 remain.
    while (m_retired.size() > kvpb_smartpage::kRetiredSearches)
        delete m_retired.takeFirst();
}

void Widget_Playback_Smart::searchResponseByDrag(kvChannelData *channel, QWidget *, bool)
{
    if (searchRecFilesByMonth(channel))
        emit smartStartDialog();
    clearSearchParam();
    // Lets StopWaitForDialg post the Enter event to the window in place of the notice about partly
    // missing records.
    m_searchKind = DropDaySearch;
    m_answered = 0;
    m_timeCtrl->ClearWndRecFile(m_window->getWndIndex());
    m_window->setChannel(channel);
    if (search(channel, m_window->getWndIndex(), true)) {
        emit smartStartDialog();
        if (m_window->isPlaying())
            m_window->stop();
        // play() is tried at once. If it does not start, the flag makes StopWaitForDialg try again
        // when the hits are in.
        m_playAfterSearch = !m_window->play();
    }
    // The date stays locked while the window plays or is still waiting to play, because the hits
    // are clipped to the date selected in the calendar.
    m_calendar->setEnabled(!m_window->isPlaying() && !m_playAfterSearch);
}

// ---- area search ----

void Widget_Playback_Smart::SmartSearchOperation()
{
    // The sender decides: the area search button searches, while another sender or a direct call
    // clears the marks.
    areaOperation(sender() == button(QStringLiteral("smarttoolbtn")));
}

// Searches the marked cells of the window's present channel, or only clears the marks when
// searchArea is false. It does nothing while the window does not allow smart operations.
void Widget_Playback_Smart::areaOperation(bool searchArea)
{
    if (!m_window->isCanOperateSmartSearch())
        return;
    if (!searchArea) {
        m_window->updateSmartWndRect(1);
        return;
    }
    m_answered = 0;
    // The marked cells survive the stop: they are what is searched.
    kvChannelData *channel = m_window->getChannel();
    if (m_window->isPlaying())
        m_window->stop();
    m_window->showVideoCtrlBar(false);
    // The hits of the last search must not be counted as found by this one.
    m_timeCtrl->ClearWndRecFile(m_window->getWndIndex());
    if (search(channel, m_window->getWndIndex(), false)) {
        emit smartStartDialog();
        // The hits arrive after this call: play starts when they are in.
        m_playAfterSearch = !m_window->play();
    }
    if (m_window->isPlaying())
        m_calendar->setEnabled(false);
}

// ---- play control ----

void Widget_Playback_Smart::setPlayOrPauseState(bool showPause, int state)
{
    // The picture and the state are set apart from each other, since they need not agree: after a
    // change of speed the button offers play while the state is paused. playOrPause goes by the
    // state, not by the picture.
    KvClientSvgPushBtn *play = button(QStringLiteral("m_pBtnPlay"));
    play->setToolTip(LoadStringFromID(showPause ? 175 : 190));
    play->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(showPause ? "playback/Pause" : "playback/Play"), true,
                                                   QStringLiteral("svg")),
                        QString(), 4, 2);
    m_playState = state;
}

// One button with three meanings, chosen by m_playState: start from stopped, return to normal play
// from paused, or pause while playing. The paused branch also serves slow, fast, reverse and
// single-step play, which set the same state.
void Widget_Playback_Smart::playOrPause()
{
    if (m_playState == kvpb::kPlayStateStopped) {
        m_window->play();
        // play() may fail, so the window is asked what it does; if it does not play, the state
        // stays stopped and the next press tries again.
        if (m_window->isPlaying() && !m_window->isPaused())
            setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
        m_calendar->setEnabled(false);
        setControlBtnEnable(true);
        if (m_window->isPlaying())
            emit smartPlayBackSig(true);
    } else if (m_playState == kvpb::kPlayStatePaused) {
        leaveSnapshotMode();
        normalPlayVideo();
    } else {
        m_window->pause(QStringLiteral("pause"));
        // The state changes only once the window reports the pause, so a pause that failed leaves
        // the button as it was.
        if (m_window->isPaused()) {
            setPlayOrPauseState(false, kvpb::kPlayStatePaused);
            if (m_window->isRecording())
                m_window->record();
        }
    }
}

void Widget_Playback_Smart::normalPlayVideo()
{
    // Zero means success. Otherwise the icon, the speed bar and the state keep what they showed
    // before.
    if (m_window->normalPlay() == 0) {
        updateSpeedIcon(Widget_Playback_PlayControl::kNormal);
        setPlayOrPauseState(true, kvpb::kPlayStatePlaying);
        m_speedBar->SetCurPlaySpeed(Widget_Playback_PlayControl::kNormal);
        // Needed as a call of its own: SetCurPlaySpeed only moves the checked button and does not
        // emit updatePlaySpeed, so the window would not hear of the speed.
        m_window->setVideoSpeed(Widget_Playback_PlayControl::kNormal);
    }
    m_calendar->setEnabled(false);
}

void Widget_Playback_Smart::leaveSnapshotMode()
{
    if (m_window->isScreenShotMode())
        m_window->videoScreenShot(false);
}

void Widget_Playback_Smart::updateSpeedIcon(int code)
{
    KvClientSvgPushBtn *speed = button(QStringLiteral("m_pBtnPlayControl"));
    const QString picture = QLatin1String(kvpb::speedButtonPicture(code));
    speed->LoadImagePath(ResFun::GetPngResUrlByName(picture, true, QStringLiteral("svg")), QString(), 4, 2);
    // Keeps the name of the present picture readable on the button.
    speed->setProperty("picture", picture);
}

// Brings the page in line after the window has changed its speed itself. The state comes from the
// window, and the pause picture shows only if the window both plays and reports the playing state.
void Widget_Playback_Smart::updateSpeed(quint32 code)
{
    setPlayOrPauseState(m_window->isPlaying() && m_window->playState() == kvpb::kPlayStatePlaying,
                        m_window->playState());
    updateSpeedIcon(int(code));
    m_speedBar->SetCurPlaySpeed(static_cast<unsigned char>(code));
    // Without hits on the time line there is nothing to control, so the buttons go off.
    setControlBtnEnable(m_timeCtrl->getAllRecFilesCount(m_window->getWndIndex()) > 0);
}

void Widget_Playback_Smart::FilterOrg() { kvpb::filterChannelTree(m_proxy, m_tree, m_filter->text()); }

void Widget_Playback_Smart::onTreeViewDoubleClicked(const QModelIndex &index)
{
    kvpb::toggleTreeRow(m_proxy, m_tree, index);
}

void Widget_Playback_Smart::hideEvent(QHideEvent *event)
{
    // The speed bar is a top-level window, which Qt does not hide together with its parent page.
    m_speedBar->hide();
    m_volume->hide();
    m_volume->setOpen(false);
    QWidget::hideEvent(event);
}

// Stops the window and puts speed, sound, buttons and calendar back to their starting state. It
// may run when nothing plays, for the window's menu and the stop button both lead here.
void Widget_Playback_Smart::stopVideo()
{
    // Read before the state is reset below, so that smartPlayBackSig(false) is sent once for each
    // play and not on a repeated stop.
    const bool wasPlaying = m_playState != kvpb::kPlayStateStopped;
    m_window->stop();
    updateSpeedIcon(Widget_Playback_PlayControl::kNormal);
    m_speedBar->SetCurPlaySpeed(Widget_Playback_PlayControl::kNormal);
    // The volume pop-up starts again muted at 25.
    m_volume->Reset(false, 25, 0, 100);
    m_volume->hide();
    m_volume->setOpen(false);
    button(QStringLiteral("m_pBtnSound"))
        ->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("playback/Mute"), true, QStringLiteral("svg")),
                        QString(), 4, 2);
    setPlayOrPauseState(false, kvpb::kPlayStateStopped);
    m_calendar->setEnabled(true);
    // Play and stop come back on inside this call if hits are still on the time line, so the same
    // result can be played again without a new search.
    setControlBtnEnable(false);
    if (wasPlaying)
        emit smartPlayBackSig(false);
}

// Sets the play buttons in three steps, where later ones override earlier ones. After a search
// with hits and before play, enable is true: play and stop are on, and the other six go off again
// because the window does not play. With enable false and hits on the line, again only play and
// stop are on.
void Widget_Playback_Smart::setControlBtnEnable(bool enable)
{
    const char *const all[] = {"m_pBtnPlay",    "m_pBtnStop",   "m_pBtnSound",  "m_pBtnPlaySingle",
                               "m_pBtnReverse", "m_pBtnFaster", "m_pBtnSlower", "m_pBtnPlayControl"};
    for (const char *name : all)
        button(QLatin1String(name))->setEnabled(enable);
    // The constructor calls this before the volume pop-up is made, hence the test for null. The
    // pop-up is closed whenever the sound button cannot be used.
    if (m_volume && (!enable || !m_window->isPlaying())) {
        m_volume->hide();
        m_volume->setOpen(false);
    }
    if (m_timeCtrl->getAllRecFilesCount(m_window->getWndIndex()) > 0) {
        button(QStringLiteral("m_pBtnPlay"))->setEnabled(true);
        button(QStringLiteral("m_pBtnStop"))->setEnabled(true);
    }
    // The steps and sound act on a playing window only.
    if (enable)
        for (const char *name :
             {"m_pBtnPlaySingle", "m_pBtnReverse", "m_pBtnFaster", "m_pBtnSlower", "m_pBtnSound", "m_pBtnPlayControl"})
            button(QLatin1String(name))->setEnabled(m_window->isPlaying());
}

void Widget_Playback_Smart::moveSmartWidget() { m_window->moveSmartWidget(); }
