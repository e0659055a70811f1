/*
 * Builds and runs the page that plays workstation recordings: a channel tree and search fields at
 * the left, a grid of video windows above a shared time line, and a control bar. The constructor
 * lays out the form and then calls CreateWidget, CreateLayout, InitWindows and CreateConnection;
 * the order matters, as each uses objects made before it. Windows report to the page through
 * signals, and m_pCurWnd, the selected window, decides what the time line, tree, sound and
 * download act on. Stopping depends on m_bSync: stopVideo in synchronous mode, stopAllVideo
 * otherwise.
 */
#include "Widget_LocalPlayback.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvBaseToolBox.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvLocalPlayBackModelDelege.h"
#include "KvTreeView.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_LocalPlayback_Controlbar.h"
#include "Widget_LocalPlayback_Fisheye.h"
#include "KvEditionLook.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Videos.h"
#include "Widget_Playback_CheckBox.h"
#include "Widget_Playback_PlayControl.h"
#include "kvBaseComboBox.h"
#include "kvLocalTreeModel.h"
#include "kvPlaybackPopups.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvPBBackupRecordModel.h"
#include "kvRecordTYpeWidget.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"
#include "widget_localplayback_downloadrecord_file.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLpDefaultWindows = 16;
constexpr int kLpLeftWidth = 271;
constexpr int kLpToolBoxWidth = 270;
constexpr int kLpControlBarHeight = 60;
constexpr int kLpSyncClockMs = 1000;
constexpr int kLpLeftPanelMs = 100;
constexpr int kLpMessageMs = 3000;
constexpr int kLpRecordTypeWidth = 576;
constexpr int kLpRecordTypeHeight = 470;
constexpr int kLpRecordTypeRowMax = 40;
constexpr int kLpTextRecordType = 780;
constexpr int kLpTextTime = 482;
constexpr int kLpTextSearch = 475;
constexpr int kLpTextChannels = 1702;
constexpr int kLpTextNoFiles = 766;
constexpr int kLpTextDownloadTitle = 72;

// One row of the control bar's button table. The pointer to member lets a single loop create each
// button and store it in the page's own field.
struct LpButton {
    KvClientSvgPushBtn *Widget_LocalPlayback::*member;
    const char *name;
    const char *image;
    int tip; // 0: none
    bool large;
};

} // namespace

Widget_LocalPlayback::Widget_LocalPlayback(QWidget *parent, int windowCount) : QFrame(parent)
{
    // A count of zero or less asks for the configured number, and 16 is used when that is missing
    // or not positive. A caller's 4 is kept as it is.
    if (windowCount <= 0) {
        const int *configured = GlobalArg::supportPlayBackWnd();
        windowCount = configured && *configured > 0 ? *configured : kLpDefaultWindows;
    }
    m_nWndCount = windowCount;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_LocalPlayback"));
    resize(1055, 600);
    setWindowTitle(QStringLiteral("Frame"));

    // The form.
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(4, 4, 4, 3);
    // The whole left side sits in one frame, so OnBtnShowOrHide can fold it away with a single
    // call.
    m_pLayoutLeft = new QFrame(this);
    m_pLayoutLeft->setObjectName(QStringLiteral("m_pLayoutLeft"));
    m_pLayoutLeft->setFixedWidth(kLpLeftWidth);
    m_pLayoutLeft->setFrameShape(QFrame::StyledPanel);
    m_pLayoutLeft->setFrameShadow(QFrame::Raised);
    auto *verticalLayout_2 = new QVBoxLayout(m_pLayoutLeft);
    verticalLayout_2->setSpacing(3);
    verticalLayout_2->setContentsMargins(0, 0, 2, 0);
    // The filter field is made with the form but gets its place only in CreateLayout, above the
    // tree.
    m_FilterEdit = new kvBaseLineEdit(m_pLayoutLeft);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_FilterEdit->setMinimumHeight(35);
    m_pLeftFrame = new KvBaseToolBox(m_pLayoutLeft);
    m_pLeftFrame->setObjectName(QStringLiteral("m_pLeftFrame"));
    m_pLeftFrame->setFixedWidth(kLpToolBoxWidth);
    verticalLayout_2->addWidget(m_pLeftFrame, 1);
    m_label = new QLabel(m_pLayoutLeft);
    m_label->setObjectName(QStringLiteral("label"));
    verticalLayout_2->addWidget(m_label);
    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setSpacing(10);
    auto *horizontalLayout_5 = new QHBoxLayout;
    combo_RecordType = new CheckComboBox(m_pLayoutLeft);
    combo_RecordType->setObjectName(QStringLiteral("combo_RecordType"));
    combo_RecordType->setMinimumHeight(35);
    othersButton = new QPushButton(QStringLiteral(">>"), m_pLayoutLeft);
    othersButton->setMinimumHeight(35);
    horizontalLayout_5->addWidget(combo_RecordType, 1);
    horizontalLayout_5->addWidget(othersButton);
    verticalLayout->addLayout(horizontalLayout_5);
    auto *verticalLayout_3 = new QVBoxLayout;
    m_LabTime = new QLabel(m_pLayoutLeft);
    m_LabTime->setObjectName(QStringLiteral("m_LabTime"));
    m_dataTimeEdit = new periodDateTimeEdit(m_pLayoutLeft, true);
    m_dataTimeEdit->setObjectName(QStringLiteral("m_dataTimeEdit"));
    m_dataTimeEdit->setMinimumHeight(35);
    verticalLayout_3->addWidget(m_LabTime);
    verticalLayout_3->addWidget(m_dataTimeEdit);
    verticalLayout->addLayout(verticalLayout_3);
    m_pBtnSearch = new QPushButton(m_pLayoutLeft);
    m_pBtnSearch->setMinimumHeight(30);
    m_pBtnSearch->setIconSize(QSize(20, 20));
    verticalLayout->addWidget(m_pBtnSearch);
    verticalLayout_2->addLayout(verticalLayout);
    horizontalLayout->addWidget(m_pLayoutLeft, 1);

    m_pBtnShow = new QToolButton(this);
    m_pBtnShow->setObjectName(QStringLiteral("m_pBtnShow"));
    m_pBtnShow->setMaximumWidth(10);
    horizontalLayout->addWidget(m_pBtnShow);

    auto *m_pLayoutRight = new QVBoxLayout;
    m_pLayoutRight->setContentsMargins(1, 1, 1, 1);
    m_pVideosStackedWidget = new QStackedWidget(this);
    m_pVideosStackedWidget->setObjectName(QStringLiteral("m_pVideosStackedWidget"));
    m_pLayoutRight->addWidget(m_pVideosStackedWidget, 1);
    m_pControlBar = new QFrame(this);
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    m_pControlBar->setFixedHeight(kLpControlBarHeight);
    m_pControlBar->setAutoFillBackground(true);
    m_pControlBar->setFrameShape(QFrame::StyledPanel);
    m_pControlBar->setFrameShadow(QFrame::Raised);
    auto *horizontalLayout_2 = new QHBoxLayout(m_pControlBar);
    horizontalLayout_2->setSpacing(12);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    // The order of the rows is the order of the buttons from left to right. The second field
    // becomes the object name, by which button() finds them later.
    const LpButton buttons[] = {
        {&Widget_LocalPlayback::m_pBtnDownload, "m_pBtnDownload", "playback/Download", 0, false},
        {&Widget_LocalPlayback::mode, "mode", "playback/video-synchronization", 778, false},
        {&Widget_LocalPlayback::m_pBtnPlay, "m_pBtnPlay", "playback/Play", 190, false},
        {&Widget_LocalPlayback::m_pBtnStop, "m_pBtnStop", "playback/Stop", 266, false},
        {&Widget_LocalPlayback::m_pBtnPlayControl, "m_pBtnPlayControl", "playback/faster_nor", 962, false},
        {&Widget_LocalPlayback::m_pBtnSlower, "m_pBtnSlower", "playback/slower", 1024, false},
        {&Widget_LocalPlayback::m_pBtnFaster, "m_pBtnFaster", "playback/Forward", 1023, false},
        {&Widget_LocalPlayback::m_pBtnPlaySingle, "m_pBtnPlaySingle", "playback/Single", 963, false},
        {&Widget_LocalPlayback::m_pBtnSound, "m_pBtnSound", "playback/Mute", 0, false},
        {&Widget_LocalPlayback::m_pBtnPlayAll, "m_pBtnPlayAll", "preview/PlayAll", 955, true},
        {&Widget_LocalPlayback::m_pBtnStopAll, "m_pBtnStopAll", "preview/StopAll", 956, true},
        {&Widget_LocalPlayback::m_pBtnFisheye, "m_pBtnFisheye", "fisheye/Fisheye", 88, true},
        {&Widget_LocalPlayback::m_pBtnLayoutMenu, "m_pBtnLayoutMenu", "playback/layoutMenu", 118, true},
        {&Widget_LocalPlayback::m_pBtnFullScreen, "m_pBtnFullScreen", "playback/Full", 99, true}};
    for (const LpButton &b : buttons) {
        auto *button = new KvClientSvgPushBtn(m_pControlBar);
        button->setObjectName(QLatin1String(b.name));
        button->setIconSize(b.large ? QSize(32, 32) : QSize(30, 30));
        if (b.large)
            button->setMinimumSize(48, 48);
        button->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(b.image), true, QStringLiteral("svg")),
                              QString(), 4, 2);
        if (b.tip)
            button->setToolTip(LoadStringFromID(b.tip));
        horizontalLayout_2->addWidget(button);
        this->*b.member = button;
        // A stretching spacer follows the sound, fisheye and full screen buttons, which splits the
        // bar into three groups: nine buttons, three and two.
        if (b.member == &Widget_LocalPlayback::m_pBtnSound || b.member == &Widget_LocalPlayback::m_pBtnFisheye ||
            b.member == &Widget_LocalPlayback::m_pBtnFullScreen)
            horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    mode->setCheckable(true);
    mode->setAutoExclusive(true);
    m_pLayoutRight->addWidget(m_pControlBar);
    // This must stay the third item of the page's layout, after the left frame and the fold
    // button, because CreateLayout fetches it again with itemAt(2).
    horizontalLayout->addLayout(m_pLayoutRight, 4);

    CreateWidget();
    CreateLayout();
    InitWindows();
    CreateConnection();
}

Widget_LocalPlayback::~Widget_LocalPlayback()
{
    // The record type chooser and its combo box signal each other through
    // lambdas on this page; QWidget's destructor deletes them after this
    // page's part is gone, so they are cut off first.
    disconnect(m_pRecordType, nullptr, nullptr, nullptr);
    disconnect(combo_RecordType, nullptr, nullptr, nullptr);
    // Playback ends while the windows, the time line and the bar still exist, since stopping works
    // on them.
    if (m_bSync)
        stopVideo();
    else
        stopAllVideo();
    // Cleared before the windows go, so that a handler such as curIndexChangedRes, if reached
    // during their deletion, returns at its null test instead of using a freed window.
    m_pCurWnd = nullptr;
    // Windows first: they clear their rows of the time line.
    qDeleteAll(m_windows);
    m_windows.clear();
    // Deleting a child widget directly takes it out of its parent, so QWidget's destructor does
    // not delete it again. The layout menu may be null, which delete accepts. The time line must
    // outlive the windows.
    delete m_pTreeView;
    delete m_pLayoutMenu;
    delete m_pTimeCtrl;
}

// Looks among the control bar's children only and returns null for a name that is not there.
KvClientSvgPushBtn *Widget_LocalPlayback::button(const char *objectName) const
{
    return m_pControlBar->findChild<KvClientSvgPushBtn *>(QLatin1String(objectName));
}

// Null as long as the date field has no pop-up, so callers must test the result.
KvCalendar *Widget_LocalPlayback::calendar() const
{
    return m_dataTimeEdit->popup() ? m_dataTimeEdit->popup()->calendar() : nullptr;
}

void Widget_LocalPlayback::CreateWidget()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, kvSchemeBackground());
    setPalette(p);
    setAutoFillBackground(true);

    m_pTreeView = new KvTreeView;
    m_pTreeView->setIconSize(QSize(24, 24));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setChannelDragEnabled(true);
    // A device node drags the group of its channels onto a window.
    m_pTreeView->setDeviceDragEnabled(true);
    m_pTimeCtrl = new Widget_LocalPlayback_TimeCtrl(nullptr, m_nWndCount);
    m_pVideos = new Widget_LocalPlayback_Videos;
    // The grid belongs to m_pVideos; the page only keeps a pointer to it, which is null if that
    // layout is not a grid.
    m_pGridLayout = qobject_cast<QGridLayout *>(m_pVideos->layout());
    m_pLayoutManager = new KvVideoScreenLayoutManager(this);
    m_pWndBar = new Widget_LocalPlayback_Controlbar(m_pVideos);
    m_pWndBar->setParent1(m_pVideos);
    m_pPlayControl = new Widget_Playback_PlayControl(this);
    m_pPlayControl->hide();

    // The edition decides which window counts are offered. In the longer list 10 and 13 each stand
    // twice, so a count alone does not identify an entry.
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isDenvar)
        m_layoutCounts = {1, 4};
    else
        m_layoutCounts = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16};

    m_pVolume = new KvVolumeWidget(this);
    m_pVolume->hide();
    connect(m_pVolume, &KvVolumeWidget::setVolumeReq, this, &Widget_LocalPlayback::setVolumeResp);
    connect(m_pVolume, &KvVolumeWidget::SoundControlReq, this, &Widget_LocalPlayback::setSoundResp);
    // The pop-up also closes when the operator presses outside it. Only then is the open flag
    // cleared here; a press on the sound button leaves the flag set for that button's own click.
    connect(m_pVolume, &KvVolumeWidget::volumepageclose, this, [this] {
        // A click on the sound button closes the pop-up for good.
        if (!m_pBtnSound->rect().contains(m_pBtnSound->mapFromGlobal(QCursor::pos())))
            m_pVolume->setOpen(false);
    });
    m_pFisheye = new Widget_LocalPlayback_Fisheye(this);
    m_pSyncTimer = new QTimer(this);
    m_pSyncTimer->setInterval(kLpSyncClockMs);
    m_pWaiting = new kvWaitingDialog(this);
    // Accepted exports are copied by a backup list of the page's own unless
    // the shell hands it another.
    m_backupModel = new kvPBBackupRecordModel(this);

    // At the start a window's index equals its place in m_windows. Lookups still compare
    // getWndIndex, so they do not depend on the two staying equal.
    for (int i = 0; i < m_nWndCount; ++i) {
        auto *w = new Widget_LocalPlayback_Video(this, this);
        wireWindow(w);
        w->setWndIndex(i);
        w->setTimeControl(m_pTimeCtrl);
        // The one floating bar watches the events of all windows.
        w->installEventFilter(m_pWndBar);
        m_windows.append(w);
    }
    // The menu can be null, which is why it is tested here and in hideEvent.
    m_pLayoutMenu = kvpbpop::makeLayoutMenu(m_pBtnLayoutMenu, m_nWndCount);
    if (m_pLayoutMenu) {
        connect(m_pBtnLayoutMenu, &QPushButton::clicked, this, &Widget_LocalPlayback::showLayoutMenu);
        connect(m_pLayoutMenu, &KvVideoScreenLayoutMenu::currentIndexChanged, this,
                &Widget_LocalPlayback::layoutMenuResponse);
    }
}

// Connects one window with the page. It must run once for each window, as a second call would
// deliver each signal twice.
void Widget_LocalPlayback::wireWindow(Widget_LocalPlayback_Video *w)
{
    connect(w, &Widget_LocalPlayback_Video::openDragDev, this, &Widget_LocalPlayback::openDragDevResp);
    connect(w, &Widget_LocalPlayback_Video::mouseDoubleClickSignal, this, &Widget_LocalPlayback::mouseDoubleRes);
    connect(w, &Widget_LocalPlayback_Video::curIndexChanged, this, &Widget_LocalPlayback::curIndexChangedRes);
    connect(w, &Widget_LocalPlayback_Video::updateVideoSpeed, this, &Widget_LocalPlayback::updateSpeed);
    connect(w, &Widget_LocalPlayback_Video::changeFramPosition, this, &Widget_LocalPlayback::changeFramPositionRsp);
    connect(w, &Widget_LocalPlayback_Video::doDragSearchPlay, this, &Widget_LocalPlayback::playDragVideo);
    connect(w, &Widget_LocalPlayback_Video::dragSearhRequest, this, &Widget_LocalPlayback::dragSearhRespone);
    // One window reaching its end does not stop the others. With four windows and one still
    // playing nothing happens; the last one to finish stops them all.
    connect(w, &Widget_LocalPlayback_Video::curWndPlayFileEnd, this, [this] {
        if (!isVideoPlaying())
            stopAllVideo();
    });
    connect(w, &Widget_LocalPlayback_Video::repairFileFinish, this, &Widget_LocalPlayback::onWindowFinished);
    // The floating bar shows the recording state only while the grid is in full screen.
    connect(w, &Widget_LocalPlayback_Video::updateVideoRecord, this, [this](bool on) {
        if (m_bGridFullScreen)
            m_pWndBar->updateRecordState(on);
    });
    // The opposite direction to the other connections: one signal of the page sets the synchronous
    // speed in all windows.
    connect(this, &Widget_LocalPlayback::updateSyncSpeed, w, &Widget_LocalPlayback_Video::setSyncPlaySpeed);
}

// Puts the widgets made earlier in their places. Adding them to a layout also gives them a parent,
// which the tree, the time line and the grid did not have until now.
void Widget_LocalPlayback::CreateLayout()
{
    auto *channels = new QWidget;
    auto *column = new QVBoxLayout(channels);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(1);
    column->addWidget(m_FilterEdit);
    column->addWidget(m_pTreeView);
    m_pLeftFrame->AddItem(LoadStringFromID(kLpTextChannels), channels);
    // The right column was a local variable of the constructor, so it is found again by position:
    // item 0 is the left frame, 1 the fold button, 2 this column.
    if (auto *right = qobject_cast<QVBoxLayout *>(m_pControlBar->parentWidget()->layout()->itemAt(2)->layout())) {
        auto *timeColumn = new QVBoxLayout;
        timeColumn->addSpacing(10);
        timeColumn->addWidget(m_pTimeCtrl);
        right->addLayout(timeColumn);
    }
    // The grid and the fisheye panel share the same area and only one of them shows, so both must
    // be in the stack before either can be made current.
    m_pVideosStackedWidget->addWidget(m_pVideos);
    m_pVideosStackedWidget->addWidget(m_pFisheye);
    m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    SetScreenLayout(1);
}

namespace {

// This page offers every record type. At their designed heights (40 and
// 50 px) the rows need some 650 px of the pop-up's fixed 470: the last types
// (intrusion to temperature) would lie below its edge, where the operator
// can neither see nor change them. The rows share the fixed height instead,
// as tall as fits. A name that its column cannot hold on one line wraps, and
// its row keeps the height of the lines it needs. The columns' widths are
// known once the pop-up is laid out for showing, so the rows are fitted on
// every show (the style may have changed in between).
class RecordTypeRowFitter : public QObject {
public:
    // The pop-up is the parent, so the fitter is deleted with it and m_popup cannot outlive its
    // target.
    explicit RecordTypeRowFitter(kvRecordTYpeWidget *popup) : QObject(popup), m_popup(popup)
    {
        popup->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is only observed: returning false lets the pop-up handle its own show event as
        // usual.
        if (watched == m_popup && event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    void relayout(const QList<QGroupBox *> &boxes)
    {
        // The boxes' own layouts and the outer layout's view of the boxes
        // keep their old sizes until told.
        for (QGroupBox *box : boxes)
            if (QLayout *inner = box->layout()) {
                // The inner layouts come before the outer one, because the outer layout's minimum
                // height is computed from theirs.
                inner->invalidate();
                inner->activate();
                box->updateGeometry();
            }
        m_popup->layout()->invalidate();
        m_popup->layout()->activate();
    }
    // First frees the spacing and margins, then lets the columns settle, measures how tall each
    // name is at its column's width, and last lowers the common row height until everything fits.
    void fit()
    {
        const QList<Widget_Playback_CheckBox *> rows = m_popup->findChildren<Widget_Playback_CheckBox *>();
        QLayout *layout = m_popup->layout();
        if (rows.isEmpty() || !layout)
            return;
        const QList<QGroupBox *> boxes = m_popup->findChildren<QGroupBox *>();
        // The space between the rows goes to the rows.
        layout->setSpacing(0);
        // The boxes have no titles: no room is kept above them for one.
        const QString untitled = QStringLiteral("QGroupBox {margin-top: 0px; padding-top: 0px;}");
        for (QGroupBox *box : boxes) {
            // The rule is added once. Without the test the style sheet would grow by another copy
            // on each show.
            if (!box->styleSheet().contains(untitled))
                box->setStyleSheet(box->styleSheet() + untitled);
            if (QLayout *inner = box->layout())
                inner->setContentsMargins(2, 1, 2, 1);
        }
        // The new margins change the width the columns share.
        m_popup->fitColumnsToNames();
        relayout(boxes);
        // The widths the columns give the names do not depend on the heights.
        QHash<Widget_Playback_CheckBox *, int> needed;
        for (Widget_Playback_CheckBox *row : rows) {
            QLabel *label = row->label();
            // A row without a layout counts as having no margins.
            const QMargins m = row->layout() ? row->layout()->contentsMargins() : QMargins();
            // Measured once before the loop. A name that wraps to two lines needs more than a name
            // on one line at the same label width.
            needed.insert(row, label->heightForWidth(label->width()) + m.top() + m.bottom());
        }
        const int height = m_popup->height();
        // One line of text plus 2 pixels: with a font 16 pixels high no row is made lower than 18.
        const int lowest = rows.first()->label()->fontMetrics().height() + 2;
        // Tries 40, 39, 38 and so on, and stops at the first height that fits, which is therefore
        // the tallest. If none fits, the rows keep the last height tried.
        for (int h = kLpRecordTypeRowMax; h >= lowest; --h) {
            // A wrapped name can hold its row above the common height: if it needs 52 pixels, that
            // row stays at 52 while the others go from 40 downwards.
            for (Widget_Playback_CheckBox *row : rows)
                row->setFixedHeight(qMax(h, needed.value(row)));
            // The minimum size read next is stale until the layouts have taken in the new row
            // heights.
            relayout(boxes);
            if (layout->minimumSize().height() <= height)
                return;
        }
    }

    kvRecordTYpeWidget *m_popup;
};

} // namespace

// Fills the widgets with texts, models and start states. It comes before CreateConnection, which
// needs the record type pop-up, the filter action and the left timer made here, and so that
// setting up starts no handler of the page.
void Widget_LocalPlayback::InitWindows()
{
    m_pRecordType = new kvRecordTYpeWidget;
    m_pRecordType->setFixedSize(kLpRecordTypeWidth, kLpRecordTypeHeight);
    // No pointer is kept, because the fitter attaches itself to the pop-up.
    new RecordTypeRowFitter(m_pRecordType);
    m_pRecordType->setPopup();
    m_pRecordType->hide();
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    // The check marks of local playback are reset only with login type 0 and when there is a group
    // model.
    if (Model_ServiceLocator::kv_nLoginType == 0 && model)
        model->resetLocalPlaybackCheckLs();
    m_label->setText(LoadStringFromID(kLpTextRecordType));
    m_LabTime->setText(LoadStringFromID(kLpTextTime));
    m_pBtnSearch->setText(LoadStringFromID(kLpTextSearch));

    // The proxy is made even without a group model, so the filter and the tree code can use
    // m_pProxy without a null test; the tree is then just empty.
    m_pProxy = new kvTreeModelProxy(true, this);
    m_pProxy->setRexType(kvTreeModelProxy::rexCommonChannels);
    if (model)
        m_pProxy->setSourceModel(model);
    m_pProxy->setDynamicSortFilter(true);
    m_pTreeView->setModel(m_pProxy);
    m_pTreeView->setProxyModel(m_pProxy);
    m_pTreeView->setItemDelegate(new KvLocalPlayBackModelDelege(m_pTreeView));
    m_pTreeView->header()->setStretchLastSection(true);
    if (kvLocalTreeModel *local = Model_ServiceLocator::getLocalTreeModel())
        local->setupModelData();

    m_FilterEdit->setPlaceholderText(LoadStringFromID(kLpTextSearch));
    m_FilterEdit->setClearButtonEnabled(true);
    // Kept in a member because CreateConnection ties the icon to SearchFilter.
    m_pFilterAction = m_FilterEdit->addAction(
        QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, QStringLiteral("svg"))),
        QLineEdit::TrailingPosition);
    m_pBtnSearch->setObjectName(QStringLiteral("tablebtn"));
    othersButton->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnPlayControl->hide();
    // Leads to eventFilter, which unchecks the button when the mouse is released.
    m_pBtnFisheye->installEventFilter(this);
    if (const KvAppSettings *editions = KvAppSettings::instance(); editions && !editions->isFisheyeSupported())
        m_pBtnFisheye->hide();
    // The page starts without a recording, so the playback buttons are disabled.
    setControlBtnEnable(false);
    m_pBtnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/hide"), true)));
    m_pBtnShow->setStyleSheet(QStringLiteral("background-color: rgb(166, 191, 205); border:0px;"));
    m_pBtnShow->setAutoRaise(true);
    // A single shot timer: OnBtnShowOrHide starts it after folding the left side, and the fold
    // button is repainted once when it runs out.
    m_pLeftTimer = new QTimer(this);
    m_pLeftTimer->setSingleShot(true);
}

void Widget_LocalPlayback::CreateConnection()
{
    connect(m_pBtnSound, &QPushButton::clicked, this, &Widget_LocalPlayback::onBtnSoundClicked);
    connect(m_pBtnStop, &QPushButton::clicked, this, &Widget_LocalPlayback::stopVideo);
    connect(m_pBtnPlay, &QPushButton::clicked, this, &Widget_LocalPlayback::playOrPause);
    connect(m_pBtnPlayAll, &QPushButton::clicked, this, &Widget_LocalPlayback::playAllVideo);
    connect(m_pBtnStopAll, &QPushButton::clicked, this, &Widget_LocalPlayback::stopAllVideo);
    // Queued, so mySlot runs from the event loop after the emitting code has returned, and in this
    // page's thread even if the signal came from another one.
    connect(this, &Widget_LocalPlayback::mySignal, this, &Widget_LocalPlayback::mySlot, Qt::QueuedConnection);
    connect(mode, &QPushButton::clicked, this, &Widget_LocalPlayback::onSyncSwitch);
    connect(m_pBtnFullScreen, &QPushButton::clicked, this, &Widget_LocalPlayback::FullScreen);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &Widget_LocalPlayback::onBtnSearchClicked);
    connect(m_pBtnPlaySingle, &QPushButton::clicked, this, &Widget_LocalPlayback::onBtnPlaySingleClicked);
    connect(m_pBtnPlayControl, &QPushButton::clicked, this, &Widget_LocalPlayback::onBtnPlayControlClicked);
    connect(m_pTimeCtrl, &Widget_LocalPlayback_TimeCtrl::SendChangePos, this, &Widget_LocalPlayback::changePlayPos);
    connect(m_pSyncTimer, &QTimer::timeout, this, &Widget_LocalPlayback::onSyncClock);
    // Without a calendar the page works, but changing the date there starts no month search.
    if (KvCalendar *c = calendar())
        connect(c, &KvCalendar::dateChanged, this, &Widget_LocalPlayback::searchCalendarRecFilesByMonth);
    connect(m_pTreeView, &QTreeView::clicked, this, &Widget_LocalPlayback::syncCurrentPlaybackVideo);
    connect(m_pBtnFaster, &QPushButton::clicked, this, &Widget_LocalPlayback::fasterVideo);
    connect(m_pBtnSlower, &QPushButton::clicked, this, &Widget_LocalPlayback::slowerVideo);
    connect(m_pBtnFisheye, &QPushButton::clicked, this, &Widget_LocalPlayback::onBtnFisheyeClicked);
    // The grid can ask for the fisheye panel too, and both ways end in the same handler.
    connect(m_pVideos, &Widget_LocalPlayback_Videos::openFisheyeRequest, this, &Widget_LocalPlayback::onBtnFisheyeClicked);
    connect(m_pFisheye, &Widget_LocalPlayback_Fisheye::restoreRequest, this, &Widget_LocalPlayback::quitFisheyeMode);
    // An empty time is taken over as the current time but does not overwrite the restore time, so
    // the last known position is kept.
    connect(m_pFisheye, &Widget_LocalPlayback_Fisheye::setCurTime, this, [this](const QString &time) {
        // The grid window goes on from where the panel left it.
        if (m_pFisheyeWnd) {
            m_pFisheyeWnd->m_strCurTime = time;
            if (!time.isEmpty())
                m_pFisheyeWnd->m_strRestoreTime = time;
        }
    });
    connect(m_pVideos, &Widget_LocalPlayback_Videos::openFullscreenRequest, this,
            [this](bool on) { m_bGridFullScreen = on; });
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
        connect(model, &kvTreeModel::localPbMonthSearchReq, this, &Widget_LocalPlayback::localPbMonthSearchReqslot);
    connect(m_pPlayControl, &Widget_Playback_PlayControl::updatePlaySpeed, this,
            &Widget_LocalPlayback::setVideoWndSpeed);
    connect(m_pVideos, &Widget_LocalPlayback_Videos::onVideoPlayStateChange, this,
            &Widget_LocalPlayback::onGridPlayStateChange);
    // Leaving full screen also brings the grid back to the front of the stack.
    connect(m_pVideos, &Widget_LocalPlayback_Videos::exitFullscreen, this, [this] {
        m_bGridFullScreen = false;
        m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    });
    connect(m_pFilterAction, &QAction::triggered, this, &Widget_LocalPlayback::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &Widget_LocalPlayback::SearchFilter);
    connect(m_pBtnDownload, &QPushButton::clicked, this, &Widget_LocalPlayback::onBtnDownloadClicked);
    connect(m_pRecordType, &kvRecordTYpeWidget::doneRequest, m_pRecordType, &QWidget::hide);
    // The chooser and the combo box keep each other up to date. The chooser passes on both
    // checking and unchecking; the combo box's signal only ever unchecks a type in the chooser.
    connect(m_pRecordType, &kvRecordTYpeWidget::chkChange, combo_RecordType,
            [this](unsigned int type, bool checked) { combo_RecordType->setRecordChk(type, checked); });
    connect(
        m_pRecordType, &kvRecordTYpeWidget::pageClose, this,
        [this] {
            const QRect button(othersButton->mapToGlobal(QPoint(0, 0)), othersButton->size());
            // If the pop-up closes because the operator pressed the button that opens it, m_bShow
            // stays true. The click that follows then takes the closing branch; with the flag
            // cleared it would open the pop-up again at once.
            if (!button.contains(QCursor::pos()))
                m_pRecordType->m_bShow = false;
        },
        Qt::DirectConnection);
    connect(
        combo_RecordType, &CheckComboBox::chkChange, m_pRecordType,
        [this](unsigned int type) { m_pRecordType->setChkState(type, false); }, Qt::DirectConnection);
    connect(othersButton, &QPushButton::clicked, this, [this] {
        // The flag is tested and not the visibility, because the pop-up may already be hidden by
        // the time the click arrives.
        if (m_pRecordType->m_bShow) {
            m_pRecordType->m_bShow = false;
            qDebug() << "set m_DetailRecordTypePage show false!";
            return;
        }
        const QPoint at = m_pLeftFrame->mapToGlobal(othersButton->mapTo(m_pLeftFrame->parentWidget(), QPoint(0, 0)));
        // The pop-up stands to the right of the button with its lower edge at the computed height.
        // With at = (100, 700), a button 60 wide and a pop-up 470 high, it moves to (165, 230).
        m_pRecordType->move(at.x() + othersButton->width() + 5, at.y() - m_pRecordType->height());
        m_pRecordType->show();
        m_pRecordType->m_bShow = true;
        qDebug() << "m_DetailRecordTypePage size:" << m_pRecordType->size();
    });
    connect(m_pBtnShow, &QToolButton::clicked, this, &Widget_LocalPlayback::OnBtnShowOrHide);
    connect(m_pLeftTimer, &QTimer::timeout, m_pBtnShow, [this] { m_pBtnShow->repaint(); });
}

void Widget_LocalPlayback::openOrCloseVideoForPageChange(bool leave)
{
    // Coming to the page does nothing: playback that was stopped on leaving is not resumed.
    if (!leave)
        return;
    if (m_bSync)
        stopVideo();
    else
        stopAllVideo();
}

// Stops all windows whatever the mode. With clear their file lists are emptied too; without it the
// lists remain for playing again.
void Widget_LocalPlayback::stopAllPlayBack(bool clear)
{
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows)) {
        w->stop();
        if (clear)
            w->resetRecordFileLs();
    }
}

void Widget_LocalPlayback::closeVideos()
{
    // The grid has no parent only while it is a window of its own. Inside the stacked widget it
    // has one and is left open.
    if (!m_pVideos->parent())
        m_pVideos->close();
}

bool Widget_LocalPlayback::isVideoPlaying() const
{
    for (const Widget_LocalPlayback_Video *w : m_windows)
        if (w->m_bPlaying)
            return true;
    return false;
}

// Searches by window index, not by place in the list, and returns null if no window has it.
Widget_LocalPlayback_Video *Widget_LocalPlayback::getPlaybackWndByIndex(int i) const
{
    for (Widget_LocalPlayback_Video *w : m_windows)
        if (w->getWndIndex() == i)
            return w;
    return nullptr;
}

// Turns a window index into a place in m_windows. If the window with index 5 stands third in the
// list the result is 2. An index at or above the window count, or one not found, gives -1.
int Widget_LocalPlayback::getPlaybackWnd(int i) const
{
    if (i >= m_nWndCount)
        return -1;
    for (int k = 0; k < m_windows.size(); ++k)
        if (m_windows[k]->getWndIndex() == i)
            return k;
    return -1;
}

int Widget_LocalPlayback::getVideoWndRecordFiles() const
{
    // The number is taken from the time line's row for the current window, not from the window's
    // own list; it is 0 without a current window.
    return m_pCurWnd ? m_pTimeCtrl->GetWndRecFileNum(m_pCurWnd->getWndIndex()) : 0;
}

void Widget_LocalPlayback::syncCurrentPlaybackVideo(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The clicked index belongs to the proxy, while the item pointer is stored in the indexes of
    // the source model, so it must be mapped before the pointer is read.
    const QModelIndex source = m_pProxy->mapToSource(index);
    auto *item = static_cast<kvItemData *>(source.internalPointer());
    // The type test has to come before the cast to a channel below; clicks on groups and devices
    // end here.
    if (!item || item->getTreeItemType() != kvTree::Channel)
        return;
    const quint64 id = static_cast<kvChannelData *>(item)->getID();
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows)) {
        // Channels are compared by id, and the first window that shows the channel is selected. A
        // channel in no window changes nothing.
        if (w->getChannel() && w->getChannel()->getID() == id) {
            w->setSelected(true);
            return;
        }
    }
}

void Widget_LocalPlayback::curIndexChangedRes(int index)
{
    // The index goes only to the time line; everything else uses m_pCurWnd, which must therefore
    // already be the newly selected window when the signal arrives.
    if (!m_pCurWnd)
        return;
    m_pTimeCtrl->setCurSelWnd(index);
    m_pVideos->setCurSelWnd(m_pCurWnd);
    syncPlayBackGroupTree(m_pCurWnd);
    setSoundForPlay(m_pCurWnd);
    m_pTimeCtrl->update();
}

// Selects the window's channel in the tree, the reverse of syncCurrentPlaybackVideo. The two do
// not call each other in a circle, because setting the current index emits no clicked signal.
void Widget_LocalPlayback::syncPlayBackGroupTree(Widget_LocalPlayback_Video *w)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!w || !w->getChannel() || !model)
        return;
    const QModelIndex index = m_pProxy->mapFromSource(model->getModelIndex(w->getChannel()));
    // A channel that the filter hides has no proxy index; the tree then keeps its selection.
    if (!index.isValid())
        return;
    m_pTreeView->clearSelection();
    m_pTreeView->setCurrentIndex(index);
    m_pTreeView->scrollTo(index);
}

void Widget_LocalPlayback::SearchFilter()
{
    // The text is a wildcard pattern and case is ignored: a star stands for any run of characters
    // and a question mark for one.
    m_pProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::Wildcard));
    m_pProxy->update();
    // Without expanding, matches inside closed groups would stay out of sight.
    m_pTreeView->expandAll();
}

void Widget_LocalPlayback::OnBtnShowOrHide()
{
    // isHidden tells whether the frame itself was hidden, so the answer is right even while the
    // whole page is not on screen.
    if (m_pLayoutLeft->isHidden()) {
        m_pBtnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/hide"), true)));
        m_pLayoutLeft->show();
    } else {
        m_pBtnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/show"), true)));
        m_pLayoutLeft->hide();
    }
    m_pLeftTimer->start(kLpLeftPanelMs);
}

bool Widget_LocalPlayback::eventFilter(QObject *watched, QEvent *event)
{
    // The fisheye button never stays checked.
    if (watched == m_pBtnFisheye && event->type() == QEvent::MouseButtonRelease) {
        // The blocker keeps setChecked from emitting toggled. The release is still passed on
        // below, so the button can emit its click.
        const QSignalBlocker quiet(m_pBtnFisheye);
        m_pBtnFisheye->setChecked(false);
    }
    return QFrame::eventFilter(watched, event);
}

// The pop-ups are closed by hand, as those that are windows of their own would stay on the screen
// after the page is gone.
void Widget_LocalPlayback::hideEvent(QHideEvent *event)
{
    if (m_pLayoutMenu)
        m_pLayoutMenu->hide();
    m_pPlayControl->hide();
    // The open flag is reset as well as the widget hidden, so the flag does not claim an open
    // pop-up when the page returns.
    m_pVolume->setOpen(false);
    m_pVolume->hide();
    m_pRecordType->hide();
    QFrame::hideEvent(event);
}

void Widget_LocalPlayback::message(const QString &text) const
{
    // Without a message helper the text is dropped silently.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, false, 0, false, kLpMessageMs, true);
}

void Widget_LocalPlayback::message(int id) const { message(LoadStringFromID(id)); }

void Widget_LocalPlayback::onBtnDownloadClicked()
{
    // Works on the selected window and offers its whole file list; an empty list gives a message
    // instead of an empty dialog.
    if (!m_pCurWnd)
        return;
    if (m_pCurWnd->getRecordFileLs().isEmpty())
        return message(kLpTextNoFiles);
    downloadRecordByFile(m_pCurWnd, m_pCurWnd->getRecordFileLs());
}

void Widget_LocalPlayback::downloadRecordByFile(Widget_LocalPlayback_Video *w,
                                                const QList<KvLocalRecordFileInfo *> &files)
{
    // Also called with a list of the caller's choosing. The window's channel is read again after
    // the dialog, so the window must still exist then.
    auto *content = new widget_localplayback_downloadrecord_file;
    content->SetChannelInfo(w->getChannel(), files);
    // The dialog lives on the stack until the end of the method, and the plan in content is read
    // before that.
    Dialog_Base dialog(content, LoadStringFromID(kLpTextDownloadTitle), this, true, 0);
    // An accepted plan goes to the backup list, which copies the files.
    if (kvwidgets::runDialog(&dialog) == ResultAccepted && m_backupModel && !content->m_mapDownloadFile.isEmpty())
        m_backupModel->addLocalByFile(w->getChannel(), content->m_mapDownloadFile);
}
