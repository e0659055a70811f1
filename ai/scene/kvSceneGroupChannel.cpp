/*
 * Builds the live view of a counting scene: video windows on the left, and on the right a panel of
 * available, stay, enter and exit counts above a data table. The left side shows either the
 * channel screen or the group page, and the group page in turn shows either its own screen or a
 * map. The two screens share one bar of buttons and one page field, so the index of
 * stackedWidget_2 decides which screen a click, a key or a page signal is meant for. setCurScreen
 * switches between them and moves the paging connections, tooltips and display bars along. Code
 * that changes a stack index must do so before calling the helpers that read it.
 */
#include "kvSceneGroupChannel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvAISceneScreen.h"
#include "kvBaseLineEdit.h"
#include "kvSceneAdvertising.h"
#include "kvSceneGroupEmap.h"
#include "kvScenePreview.h"
#include "kvSceneSingleEmap.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <initializer_list>
#include <QIcon>

namespace {
// Index asked of the layout manager at start, for both screens alike.
constexpr int kGroupLayout = 1;
constexpr int kBarButtonSide = 48;
constexpr int kIconSide = 88;
// Limits typing in the page field to three characters, so 999 is the highest page that can be
// jumped to.
constexpr int kPageDigits = 3;
// The three window limits offered by the layout menu. showLayoutMenu picks 64 or 128 for login
// type 0, depending on the edition, and 9 for any other login type.
constexpr int kDirectLoginWindows = 9;
constexpr int kLayout64Windows = 64;
constexpr int kAllWindows = 128;
constexpr int kLayoutMenuHeight = 120;
constexpr int kButtonFrames = 4;
constexpr int kButtonOrientation = 2;

// A pointSize of 0 leaves the inherited font alone. The sizes given by setupForm are starting
// values: init later sets a pixel font size by style sheet on the same labels, and in Qt a style
// sheet font wins over setFont.
QLabel *makePanelLabel(QWidget *parent, const char *name, int pointSize)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    if (pointSize > 0) {
        QFont f = l->font();
        f.setPointSize(pointSize);
        l->setFont(f);
    }
    return l;
}

// Leaves text, size and image to the caller; images come later from loadButton.
KvClientSvgPushBtn *barButton(QWidget *parent, const char *name)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

// The order matters: init fills widgets that setupForm has created, and CreateConnect needs the
// layout menu that init creates. With the connections made last, signals raised while init sets
// layouts and stack pages reach none of the slots wired there.
kvSceneGroupChannel::kvSceneGroupChannel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneGroupChannel"));
    setupForm();
    init();
    CreateConnect();
}

// Qt deletes the children of this widget by itself, so the work here concerns windows that may
// stand outside the parent tree: a detached panel, the layout menu and the group map.
kvSceneGroupChannel::~kvSceneGroupChannel()
{
    // A panel still shown full screen is closed first, while the rest of the view exists. The
    // advertising panel is also told that its full-screen state has ended.
    if (m_bFullScreen) {
        m_bFullScreen = false;
        if (m_pDetached) {
            if (m_pDetached == m_pWidAdvertising)
                m_pWidAdvertising->setfullshow(false);
            m_pDetached->close();
        }
    }
    // A detached panel has no parent: it goes with the view.
    if (m_pDetached && !m_pDetached->parent())
        delete m_pDetached.data();
    // The menu was created with a null parent, so nothing else would delete it.
    delete m_pLayoutMenu;
    // The map normally belongs to stackedWidget and goes with it; it is deleted here when it has
    // no parent at this point.
    if (m_GroupEMap && !m_GroupEMap->parent())
        delete m_GroupEMap;
}

// Creates the widget tree and leaves texts, images and colours to init. The order of the addWidget
// calls on the stacks is a contract, because other methods use the bare indices: stackedWidget_2
// has 0 for channels and 1 for groups, stackedWidget has 0 for live and 1 for map, and
// stackedWidget_3 has 0 for counts and 1 for advertising.
void kvSceneGroupChannel::setupForm()
{
    resize(809, 605);
    setWindowTitle(QStringLiteral("Form"));
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);

    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    stackedWidget_2 = new QStackedWidget(left);
    stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    // Created without a parent; adding the page to the stack below makes the stack its owner. The
    // other pages that are created this way rely on the same thing.
    auto *page5 = new QWidget;
    page5->setObjectName(QStringLiteral("page_5"));
    auto *page5Grid = new QGridLayout(page5);
    page5Grid->setSpacing(0);
    page5Grid->setContentsMargins(0, 0, 0, 0);
    m_ChannelScreen = new kvAISceneScreen(page5);
    m_ChannelScreen->setObjectName(QStringLiteral("m_ChannelScreen"));
    page5Grid->addWidget(m_ChannelScreen, 0, 0);
    stackedWidget_2->addWidget(page5);

    auto *page6 = new QWidget;
    page6->setObjectName(QStringLiteral("page_6"));
    auto *page6Column = new QVBoxLayout(page6);
    page6Column->setContentsMargins(0, 0, 0, 0);
    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(7);
    m_pLabGroup = new QLabel(QStringLiteral("Group"), page6);
    m_pLabGroup->setObjectName(QStringLiteral("m_pLabGroup"));
    m_pComGroup = new KvXPComboBox(page6);
    m_pComGroup->setObjectName(QStringLiteral("m_pComGroup"));
    m_pComGroup->setMinimumSize(150, 35);
    m_pLabMode = new QLabel(QStringLiteral("Mode"), page6);
    m_pLabMode->setObjectName(QStringLiteral("m_pLabMode"));
    m_pBtnLive = barButton(page6, "m_pBtnLive");
    m_pBtnLive->setText(QStringLiteral("Live"));
    m_pBtnLive->setMinimumSize(120, 23);
    // Live and Map are checkable but not in an exclusive group, so setMapMode has to set both
    // check marks itself.
    m_pBtnLive->setCheckable(true);
    m_pBtnMap = barButton(page6, "m_pBtnMap");
    m_pBtnMap->setText(QStringLiteral("Map"));
    m_pBtnMap->setMinimumSize(120, 23);
    m_pBtnMap->setCheckable(true);
    firstRow->addWidget(m_pLabGroup);
    firstRow->addWidget(m_pComGroup);
    firstRow->addStretch(1);
    firstRow->addWidget(m_pLabMode);
    firstRow->addWidget(m_pBtnLive);
    firstRow->addWidget(m_pBtnMap);
    firstRow->addStretch(1);
    page6Column->addLayout(firstRow);
    stackedWidget = new QStackedWidget(page6);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumHeight(100);
    m_GroupScreen = new kvAISceneScreen;
    m_GroupScreen->setObjectName(QStringLiteral("m_GroupScreen"));
    stackedWidget->addWidget(m_GroupScreen);
    m_GroupEMap = new kvSceneGroupEmap;
    m_GroupEMap->setObjectName(QStringLiteral("m_GroupEMap"));
    stackedWidget->addWidget(m_GroupEMap);
    page6Column->addWidget(stackedWidget, 1);
    stackedWidget_2->addWidget(page6);
    leftColumn->addWidget(stackedWidget_2, 1);

    auto *bar = new QHBoxLayout;
    m_pBtnLayout = barButton(left, "m_pBtnLayout");
    m_pBtnLayout->setMinimumSize(kBarButtonSide, kBarButtonSide);
    m_pBtnPrve = barButton(left, "m_pBtnPrve");
    m_pEditPage = new kvBaseLineEdit(left);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setMinimumHeight(35);
    m_pEditPage->setMaximumWidth(60);
    m_pEditPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pEditPage->setMaxLength(kPageDigits);
    m_pLabPage = new QLabel(left);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pBtnNext = barButton(left, "m_pBtnNext");
    m_pBtnShowInfo = barButton(left, "m_pBtnShowInfo");
    m_pBtnAiMark = barButton(left, "m_pBtnAiMark");
    for (KvClientSvgPushBtn *b : {m_pBtnPrve, m_pBtnNext, m_pBtnShowInfo, m_pBtnAiMark})
        b->setFixedSize(kBarButtonSide, kBarButtonSide);
    m_pBtnPrve->setIconSize(QSize(kBarButtonSide, kBarButtonSide));
    m_pBtnNext->setIconSize(QSize(kBarButtonSide, kBarButtonSide));
    m_pBtnClearOne = barButton(left, "m_pBtnClearOne");
    m_pBtnClearAll = barButton(left, "m_pBtnClearAll");
    m_pBtnClearOne->setMinimumSize(kBarButtonSide, kBarButtonSide);
    m_pBtnClearAll->setMinimumSize(kBarButtonSide, kBarButtonSide);
    bar->addWidget(m_pBtnLayout);
    bar->addWidget(m_pBtnPrve);
    bar->addWidget(m_pEditPage);
    bar->addWidget(m_pLabPage);
    bar->addWidget(m_pBtnNext);
    bar->addWidget(m_pBtnShowInfo);
    bar->addWidget(m_pBtnAiMark);
    bar->addStretch(1);
    bar->addWidget(m_pBtnClearOne);
    bar->addWidget(m_pBtnClearAll);
    leftColumn->addLayout(bar);
    // Stretch 2 here against 1 for the right column gives the video side about two thirds of the
    // width, as far as minimum sizes allow.
    columns->addWidget(left, 2);

    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("widget_2"));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setSpacing(9);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    stackedWidget_3 = new QStackedWidget(right);
    stackedWidget_3->setObjectName(QStringLiteral("stackedWidget_3"));
    // The count labels are created as children of this panel, which is what lets panelLabel find
    // them by object name, even if the panel is moved out of the stack.
    m_pWidDisplay = new QWidget;
    m_pWidDisplay->setObjectName(QStringLiteral("m_pWidDisplay"));
    auto *panel = new QGridLayout(m_pWidDisplay);
    panel->setVerticalSpacing(0);
    auto *top = new QHBoxLayout;
    m_pLabCh = makePanelLabel(m_pWidDisplay, "m_pLabCh", 0);
    // Replaces the centred alignment from makePanelLabel, since this label shares its row with the
    // advertising button and takes the spare width.
    m_pLabCh->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pBtnadvertising = barButton(m_pWidDisplay, "m_pBtnadvertising");
    m_pBtnadvertising->setFixedSize(kBarButtonSide, kBarButtonSide);
    top->addWidget(m_pLabCh, 1);
    top->addWidget(m_pBtnadvertising);
    panel->addLayout(top, 0, 0, 1, 3);
    // Rows 1 and 3 hold nothing and stretch equally, which keeps the icon and counts in row 2
    // centred vertically. The stretches at both ends of the middle row do the same horizontally.
    panel->setRowStretch(1, 1);
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    label = new QLabel(m_pWidDisplay);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumSize(kIconSide, kIconSide);
    label->setAlignment(Qt::AlignCenter);
    middle->addWidget(label);
    auto *counts = new QVBoxLayout;
    counts->setSpacing(9);
    m_pLabPlease = makePanelLabel(m_pWidDisplay, "m_pLabPlease", 20);
    m_pIntAvailable = makePanelLabel(m_pWidDisplay, "m_pIntAvailable", 18);
    m_pLabAvailable = makePanelLabel(m_pWidDisplay, "m_pLabAvailable", 0);
    counts->addWidget(m_pLabPlease);
    counts->addWidget(m_pIntAvailable);
    counts->addWidget(m_pLabAvailable);
    auto *three = new QGridLayout;
    three->setSpacing(9);
    m_pIntStay = makePanelLabel(m_pWidDisplay, "m_pIntStay", 18);
    m_pIntEnter = makePanelLabel(m_pWidDisplay, "m_pIntEnter", 18);
    m_pIntExit = makePanelLabel(m_pWidDisplay, "m_pIntExit", 18);
    m_pLabStay = makePanelLabel(m_pWidDisplay, "m_pLabStay", 0);
    m_pLabEnter = makePanelLabel(m_pWidDisplay, "m_pLabEnter", 0);
    m_pLabExit = makePanelLabel(m_pWidDisplay, "m_pLabExit", 0);
    three->addWidget(m_pIntStay, 0, 0);
    three->addWidget(m_pIntEnter, 0, 1);
    three->addWidget(m_pIntExit, 0, 2);
    three->addWidget(m_pLabStay, 1, 0);
    three->addWidget(m_pLabEnter, 1, 1);
    three->addWidget(m_pLabExit, 1, 2);
    counts->addLayout(three);
    middle->addLayout(counts);
    middle->addStretch(1);
    panel->addLayout(middle, 2, 0, 1, 3);
    panel->setRowStretch(3, 1);
    stackedWidget_3->addWidget(m_pWidDisplay);
    m_pWidAdvertising = new kvSceneAdvertising;
    m_pWidAdvertising->setObjectName(QStringLiteral("m_pWidAdvertising"));
    stackedWidget_3->addWidget(m_pWidAdvertising);
    m_DatatableView = new QTableView(right);
    m_DatatableView->setObjectName(QStringLiteral("m_DatatableView"));
    m_DatatableView->setMaximumWidth(1560);
    // Panel and table share the height 5 to 6.
    rightColumn->addWidget(stackedWidget_3, 5);
    rightColumn->addWidget(m_DatatableView, 6);
    columns->addWidget(right, 1);
}

// Can be called again on the same button to swap its picture, as the AI mark handlers do when the
// state changes. The name is a resource name without a full path; ResFun turns it into the URL.
void kvSceneGroupChannel::loadButton(KvClientSvgPushBtn *button, const char *image)
{
    button->LoadImagePath(ResFun::GetPngResUrlByName(QString::fromLatin1(image)), QString(), kButtonFrames,
                          kButtonOrientation);
}

// Gives the finished form its pictures, translated texts, styles and start state, and creates the
// layout menu and the single map. It runs once, before any connection from CreateConnect exists.
void kvSceneGroupChannel::init()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    // If both edition flags were set, gold would win, as it is tested first; with neither set the
    // dark blue is used.
    m_pWidDisplay->setStyleSheet(e.gold       ? QStringLiteral("background-color:#777777")
                                 : e.graphite ? QStringLiteral("background-color:#535353")
                                              : QStringLiteral("background-color:#182028"));
    loadButton(m_pBtnPrve, "AIScene/action_back");
    loadButton(m_pBtnNext, "AIScene/action_forward");
    loadButton(m_pBtnLayout, "AIScene/Clip");
    loadButton(m_pBtnShowInfo, "faceID/attendance_showInfo");
    loadButton(m_pBtnClearOne, "faceID/attendance_clearOne");
    loadButton(m_pBtnClearAll, "faceID/attendance_clearAll");
    loadButton(m_pBtnAiMark, "faceID/attendance_aiMarkClose");
    m_pBtnPrve->setToolTip(LoadStringFromID(958));
    m_pBtnNext->setToolTip(LoadStringFromID(959));
    m_pBtnLayout->setToolTip(LoadStringFromID(960));
    m_pBtnAiMark->setToolTip(LoadStringFromID(2746));
    m_pBtnShowInfo->setToolTip(LoadStringFromID(2736));
    m_pBtnClearOne->setToolTip(LoadStringFromID(2732));
    m_pBtnClearAll->setToolTip(LoadStringFromID(2733));
    m_pBtnadvertising->setToolTip(LoadStringFromID(1489));
    // Stays disabled until selVideoChangeSlot finds a selected window that supports a sub stream.
    m_pBtnAiMark->setEnabled(false);

    m_pLabGroup->setText(LoadStringFromID(940));
    m_pLabMode->setText(LoadStringFromID(1221));
    m_pBtnLive->setText(LoadStringFromID(1512));
    m_pBtnMap->setText(LoadStringFromID(1513));
    // Both buttons now share one object name, replacing the names from setupForm, so one style
    // sheet selector can match the pair. Looking them up by their former names with findChild no
    // longer works; use button() instead.
    m_pBtnLive->setObjectName(QStringLiteral("streamBtn"));
    m_pBtnMap->setObjectName(QStringLiteral("streamBtn"));
    // Matches stackedWidget starting on page 0, the live screen.
    m_pBtnLive->setChecked(true);
    m_pBtnMap->setChecked(false);
    m_pLabAvailable->setText(LoadStringFromID(1514));
    m_pLabStay->setText(LoadStringFromID(1511));
    m_pLabEnter->setText(LoadStringFromID(1510));
    m_pLabExit->setText(LoadStringFromID(938));
    m_pLabPlease->setText(LoadStringFromID(1515));
    for (QLabel *l : {m_pIntAvailable, m_pIntStay, m_pIntEnter, m_pIntExit})
        l->setText(QStringLiteral("0"));
    label->setScaledContents(true);
    setPanelIcon(QStringLiteral("faceID/human_green"));
    label->setFixedSize(kIconSide, kIconSide);
    m_pLabPlease->setStyleSheet(QStringLiteral("font-size: 30px;"));
    m_pIntAvailable->setStyleSheet(QStringLiteral("font-size: 25px;color:green;"));
    for (QLabel *l : {m_pIntStay, m_pIntEnter, m_pIntExit, m_pLabCh})
        l->setStyleSheet(QStringLiteral("font-size: 25px;"));
    m_pLabAvailable->setStyleSheet(QStringLiteral("color:green;"));
    for (QLabel *l : {m_pLabStay, m_pLabEnter, m_pLabExit})
        l->setStyleSheet(QStringLiteral("color:rgb(255,255,255,60);"));

    m_DatatableView->verticalHeader()->hide();
    m_DatatableView->setFocusPolicy(Qt::NoFocus);
    m_DatatableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_DatatableView->setShowGrid(true);
    m_DatatableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_DatatableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_DatatableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // The menu's window limit is set when it is first shown: the menu only
    // ever hides layouts, so a limit of 9 set here would also hold for a
    // local login, which is offered 64 or 128.
    m_pLayoutMenu = new KvVideoScreenLayoutMenu(nullptr);
    // A null layout is tolerated: both screens then simply keep the layout they already have.
    if (KvVideoScreenLayout *quad = KvVideoScreenLayoutManager::instance()->getLayout(kGroupLayout)) {
        m_ChannelScreen->setLayout(*quad);
        m_GroupScreen->setLayout(*quad);
    }
    m_pBtnadvertising->setIconSize(QSize(kBarButtonSide, kBarButtonSide));
    loadButton(m_pBtnadvertising, "AIScene/Full");
    stackedWidget_2->setCurrentIndex(0);
    stackedWidget->setCurrentIndex(0);
    stackedWidget_3->setCurrentIndex(0);
    m_Emap = new kvSceneSingleEmap(this);
    m_pWidDisplay->installEventFilter(this);
    tableViewInit();
    // From here on these widgets carry a common name for styling, so the names given in setupForm
    // cannot be used to find them.
    m_pEditPage->setObjectName(QStringLiteral("aiscene"));
    m_DatatableView->horizontalHeader()->setObjectName(QStringLiteral("aiscene"));
    m_DatatableView->setObjectName(QStringLiteral("aiscene"));
    m_pComGroup->setObjectName(QStringLiteral("aiscene"));
    // The drop-down list is a widget of its own, so it needs the name as well to be matched by the
    // same selector.
    if (m_pComGroup->view())
        m_pComGroup->view()->setObjectName(QStringLiteral("aiscene"));
    // Brings the clear-one button in line with the start state, where a channel window or group
    // may not have been chosen yet.
    updateClearButtons();
}

// Makes the connections that hold for the whole life of the view. The previous and next buttons
// and sendnumberSig are left out on purpose, as their target depends on the shown screen;
// setPrveNextBtnConnectMode handles those.
void kvSceneGroupChannel::CreateConnect()
{
    // Both screens report pages into the same field and label, so a report counts only while its
    // screen is the shown one. Otherwise a layout change on the hidden screen could overwrite the
    // visible page numbers.
    connect(m_ChannelScreen, &kvAISceneScreen::updatePageInfoRequest, this, [this](int page, int pages) {
        if (stackedWidget_2->currentIndex() == 0)
            showPageInfo(page, pages);
    });
    connect(m_GroupScreen, &kvAISceneScreen::updatePageInfoRequest, this, [this](int page, int pages) {
        if (stackedWidget_2->currentIndex() == 1)
            showPageInfo(page, pages);
    });
    connect(m_pBtnLayout, &QPushButton::clicked, this, &kvSceneGroupChannel::showLayoutMenu);
    connect(m_pLayoutMenu, &KvVideoScreenLayoutMenu::currentIndexChanged, this,
            &kvSceneGroupChannel::switchScreenLayout);
    connect(m_pComGroup, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kvSceneGroupChannel::changeCurGroup);
    connect(m_pBtnMap, &QPushButton::clicked, this, [this] { setMapMode(true); });
    connect(m_pBtnLive, &QPushButton::clicked, this, [this] { setMapMode(false); });
    connect(m_GroupEMap, &kvSceneGroupEmap::SendSetEmapSig, this, &kvSceneGroupChannel::SetCCGroupEmap);
    connect(m_pWidAdvertising, &kvSceneAdvertising::exitFullScreen, this, &kvSceneGroupChannel::onClickedAdvertising);
    connect(m_pBtnadvertising, &QPushButton::clicked, this, &kvSceneGroupChannel::onClickedAdvertising);
    connect(m_pBtnShowInfo, &QPushButton::clicked, this, &kvSceneGroupChannel::onShowInfoClicked);
    connect(m_GroupScreen, &kvAISceneScreen::toSetupWidgetSig, this, &kvSceneGroupChannel::toSetupWidget);
    connect(m_ChannelScreen, &kvAISceneScreen::toSetupWidgetSig, this, &kvSceneGroupChannel::toSetupWidget);
    connect(m_pBtnClearOne, &QPushButton::clicked, this, &kvSceneGroupChannel::onClearOneClicked);
    connect(m_pBtnClearAll, &QPushButton::clicked, this, &kvSceneGroupChannel::onClearAllClicked);
    connect(m_pBtnAiMark, &QPushButton::clicked, this, &kvSceneGroupChannel::onAiMarkClicked);
    // One slot serves both screens and tells them apart through sender(), so it has to be reached
    // by these signals to update the AI mark.
    connect(m_ChannelScreen, &kvAISceneScreen::curSelVideoChange, this, &kvSceneGroupChannel::selVideoChangeSlot);
    connect(m_GroupScreen, &kvAISceneScreen::curSelVideoChange, this, &kvSceneGroupChannel::selVideoChangeSlot);
}

// Looks a button up by its member name through a fixed table, which still works after init has
// renamed some of them. An unknown name gives a null pointer. A new button must be added to the
// table to be found.
KvClientSvgPushBtn *kvSceneGroupChannel::button(const char *name) const
{
    const QMap<QString, KvClientSvgPushBtn *> byName{
        {QStringLiteral("m_pBtnLive"), m_pBtnLive},         {QStringLiteral("m_pBtnMap"), m_pBtnMap},
        {QStringLiteral("m_pBtnLayout"), m_pBtnLayout},     {QStringLiteral("m_pBtnPrve"), m_pBtnPrve},
        {QStringLiteral("m_pBtnNext"), m_pBtnNext},         {QStringLiteral("m_pBtnShowInfo"), m_pBtnShowInfo},
        {QStringLiteral("m_pBtnAiMark"), m_pBtnAiMark},     {QStringLiteral("m_pBtnClearOne"), m_pBtnClearOne},
        {QStringLiteral("m_pBtnClearAll"), m_pBtnClearAll}, {QStringLiteral("m_pBtnadvertising"), m_pBtnadvertising}};
    return byName.value(QString::fromLatin1(name));
}

// Searches below the count panel, at any depth, and gives null when nothing matches. Labels
// elsewhere, such as m_pLabPage in the bar, are not found here.
QLabel *kvSceneGroupChannel::panelLabel(const char *name) const
{
    return m_pWidDisplay->findChild<QLabel *>(QString::fromLatin1(name));
}

bool kvSceneGroupChannel::channelScreenShown() const { return stackedWidget_2->currentIndex() == 0; }

// Takes 1 for the group page and 0 for the channel screen; any other value changes nothing. In
// both branches the stack index is set before updatePageInfo and setDisplaybar, because the page
// signal handlers and setDisplaybar read that index to know which screen is shown.
void kvSceneGroupChannel::setCurScreen(int screen)
{
    if (screen == 1) {
        setPrveNextBtnConnectMode(1);
        stackedWidget_2->setCurrentIndex(1);
        m_pBtnClearOne->setToolTip(LoadStringFromID(2734));
        m_pBtnClearAll->setToolTip(LoadStringFromID(2735));
        // If the group page was left in map mode it comes back in map mode, so the bar controls
        // stay hidden in that case.
        setOperatVisit(stackedWidget->currentIndex() != 1);
        setDisplaybar(true);
        m_bNumberRefresh = true;
        m_GroupScreen->updatePageInfo();
        analyseGroupChannel(m_pComGroup->count() > 0 ? m_pComGroup->itemData(0).toULongLong() : 0);
        tableViewInit();
    } else if (screen == 0) {
        setPrveNextBtnConnectMode(0);
        stackedWidget_2->setCurrentIndex(0);
        m_pBtnClearOne->setToolTip(LoadStringFromID(2732));
        m_pBtnClearAll->setToolTip(LoadStringFromID(2733));
        m_ChannelScreen->updatePageInfo();
        m_bNumberRefresh = true;
        tableViewInit();
        setDisplaybar(true);
        setOperatVisit(true);
        // Fills the panel at once from the number bar of the selected window, rather than leaving
        // old figures until the next sendnumberSig. Both the window and its number bar may be
        // null, and then the panel is left as it is.
        if (kvScenePreview *w = m_ChannelScreen->getCurFrame())
            if (w->m_pNumbar)
                setnumber(w->m_pNumbar->getNumber());
    } else {
        return;
    }
    updateClearButtons();
}

// Points the previous and next buttons at one screen: mode 1 for the group screen, mode 0 for the
// channel screen. The old target must be disconnected, or one click would turn pages on both
// screens. Asking for the current mode or an unknown one returns early.
void kvSceneGroupChannel::setPrveNextBtnConnectMode(int mode)
{
    if (mode == m_nPageBtnMode || (mode != 0 && mode != 1))
        return;
    if (mode == 1) {
        // While groups are shown, the numbers of the selected channel window must not reach the
        // panel, so this signal is cut in mode 1 and joined again in mode 0.
        disconnect(m_ChannelScreen, &kvAISceneScreen::sendnumberSig, this, &kvSceneGroupChannel::setnumber);
        disconnect(m_pBtnPrve, &QPushButton::clicked, m_ChannelScreen, &kvAISceneScreen::lastScreenPage);
        disconnect(m_pBtnNext, &QPushButton::clicked, m_ChannelScreen, &kvAISceneScreen::nextScreenPage);
        connect(m_pBtnPrve, &QPushButton::clicked, m_GroupScreen, &kvAISceneScreen::lastScreenPage,
                Qt::UniqueConnection);
        connect(m_pBtnNext, &QPushButton::clicked, m_GroupScreen, &kvAISceneScreen::nextScreenPage,
                Qt::UniqueConnection);
    } else {
        disconnect(m_pBtnPrve, &QPushButton::clicked, m_GroupScreen, &kvAISceneScreen::lastScreenPage);
        disconnect(m_pBtnNext, &QPushButton::clicked, m_GroupScreen, &kvAISceneScreen::nextScreenPage);
        connect(m_ChannelScreen, &kvAISceneScreen::sendnumberSig, this, &kvSceneGroupChannel::setnumber,
                Qt::UniqueConnection);
        connect(m_pBtnPrve, &QPushButton::clicked, m_ChannelScreen, &kvAISceneScreen::lastScreenPage,
                Qt::UniqueConnection);
        connect(m_pBtnNext, &QPushButton::clicked, m_ChannelScreen, &kvAISceneScreen::nextScreenPage,
                Qt::UniqueConnection);
    }
    // Remembered last, so the next call can tell whether there is anything to change.
    m_nPageBtnMode = mode;
}

// The page comes in counted from 0 and is shown counted from 1: page 0 of 4 appears as "1" in the
// field and "/4" beside it. keyReleaseEvent reads the total back out of this label, so the format
// must stay in step with it.
void kvSceneGroupChannel::showPageInfo(int page, int pages)
{
    m_pEditPage->setText(QString::number(page + 1));
    m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
}

// Return or Enter jumps to the typed page on the shown screen; other keys go on to QWidget. With
// "/4" in the label, 1 to 4 are accepted and passed on still counted from 1, while 0, 5 or letters
// are ignored and the typed text stays.
void kvSceneGroupChannel::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (m_pEditPage->text().isEmpty())
        return;
    bool countOk = false;
    bool pageOk = false;
    // text() returns a copy, so removing the slash does not alter the label. An empty label fails
    // the conversion, and no jump is made.
    const int pages = m_pLabPage->text().remove(QLatin1Char('/')).toInt(&countOk);
    const int page = m_pEditPage->text().toInt(&pageOk);
    if (!countOk || !pageOk || page < 1 || page > pages)
        return;
    (channelScreenShown() ? m_ChannelScreen : m_GroupScreen)->jumpScreenPage(page);
}

// The limit is set on each opening because it depends on the login type, which is read at that
// moment.
void kvSceneGroupChannel::showLayoutMenu()
{
    if (Model_ServiceLocator::kv_nLoginType == 0)
        m_pLayoutMenu->setLayoutNums(kvaiscene::editions().layout64 ? kLayout64Windows : kAllWindows);
    else
        m_pLayoutMenu->setLayoutNums(kDirectLoginWindows);
    // 120 holds the rows of up to 64 windows; the rows of 128 need the
    // height the menu worked out for itself.
    m_pLayoutMenu->setFixedSize(m_pLayoutMenu->width(), qMax(kLayoutMenuHeight, m_pLayoutMenu->height()));
    // The menu is placed just above the button, one button width to the left. With the button at
    // (300, 700), 48 wide, and the menu 120 high, the menu goes to (252, 580). Its height must
    // therefore be fixed before this point.
    const QPoint at = m_pBtnLayout->mapToGlobal(QPoint(0, 0));
    m_pLayoutMenu->move(at.x() - m_pBtnLayout->width(), at.y() - m_pLayoutMenu->height());
    m_pLayoutMenu->show();
}

// Applies the layout to the shown screen alone, so channels and groups can keep different layouts.
// An index the manager has no layout for is ignored.
void kvSceneGroupChannel::switchScreenLayout(int index)
{
    KvVideoScreenLayout *layout = KvVideoScreenLayoutManager::instance()->getLayout(index);
    if (!layout)
        return;
    (channelScreenShown() ? m_ChannelScreen : m_GroupScreen)->setLayout(*layout);
}

// The menu is a parentless window and would stay on the desktop when the view is hidden.
void kvSceneGroupChannel::hideEvent(QHideEvent *event)
{
    m_pLayoutMenu->hide();
    QWidget::hideEvent(event);
}

// Keeps the bar on at most one screen by switching the other off first. On the group page the bar
// comes on only if the live screen is in front; with the map shown, both end up off.
void kvSceneGroupChannel::setDisplaybar(bool shown)
{
    if (!shown) {
        m_ChannelScreen->setdisplaybar(false);
        m_GroupScreen->setdisplaybar(false);
    } else if (channelScreenShown()) {
        m_GroupScreen->setdisplaybar(false);
        m_ChannelScreen->setdisplaybar(true);
    } else {
        m_ChannelScreen->setdisplaybar(false);
        m_GroupScreen->setdisplaybar(stackedWidget->currentIndex() == 0);
    }
}

// A click on a checkable button flips its own mark, so clicking Live while already live would
// uncheck it. Setting both marks from the argument keeps exactly one of them checked.
void kvSceneGroupChannel::setMapMode(bool map)
{
    m_pBtnLive->setChecked(!map);
    m_pBtnMap->setChecked(map);
    if (map) {
        m_GroupScreen->setdisplaybar(false);
        stackedWidget->setCurrentIndex(1);
        // The map picture is requested only when a device is set; without one the page still
        // switches and keeps what it had.
        if (m_pCurDevice)
            getCCGroupEmap();
        setOperatVisit(false);
    } else {
        stackedWidget->setCurrentIndex(0);
        setOperatVisit(true);
        // Must follow the index change above, since setDisplaybar looks at stackedWidget to decide
        // whether the group screen gets its bar.
        setDisplaybar(true);
    }
}

// Updates the AI mark button from the newly selected window, and ignores a selection made on the
// screen that is not shown. The clear-one button is refreshed in either case.
void kvSceneGroupChannel::selVideoChangeSlot()
{
    const bool fromChannel = sender() == m_ChannelScreen && channelScreenShown();
    const bool fromGroup = sender() == m_GroupScreen && !channelScreenShown();
    if (fromChannel || fromGroup) {
        kvScenePreview *w = static_cast<kvAISceneScreen *>(sender())->getCurFrame();
        // The state is read from the window's stream type, not remembered per window: "main
        // stream" means on. With no window selected the mark shows as closed and the button is
        // disabled.
        m_bAiMarkOn = w && w->m_strStreamType == QLatin1String("main stream");
        loadButton(m_pBtnAiMark, m_bAiMarkOn ? "faceID/attendance_aiMarkOpen" : "faceID/attendance_aiMarkClose");
        m_pBtnAiMark->setEnabled(w && w->isSupportSubStream());
    }
    updateClearButtons();
}

// Asks the selected window for the opposite state and flips the flag and picture only if that call
// succeeds, so the button keeps matching the stream after a refusal.
void kvSceneGroupChannel::onAiMarkClicked()
{
    kvScenePreview *w = (channelScreenShown() ? m_ChannelScreen : m_GroupScreen)->getCurFrame();
    if (!w || !w->setStreamType(!m_bAiMarkOn))
        return;
    m_bAiMarkOn = !m_bAiMarkOn;
    loadButton(m_pBtnAiMark, m_bAiMarkOn ? "faceID/attendance_aiMarkOpen" : "faceID/attendance_aiMarkClose");
}

// Does nothing when there is no information to toggle: no groups in the list on the group page, or
// no statistics on the channel screen.
void kvSceneGroupChannel::onShowInfoClicked()
{
    if (!channelScreenShown() && m_pComGroup->count() == 0)
        return;
    if (channelScreenShown() && m_channelStatistics.isEmpty())
        return;
    // The old flag is passed as the hide argument before it is flipped: if information is shown
    // (true), both screens are told to hide it and the flag becomes false. Doing both screens
    // together lets the one flag hold after a switch.
    m_ChannelScreen->setHideInfo(m_bInfoShown);
    m_GroupScreen->setHideInfo(m_bInfoShown);
    m_bInfoShown = !m_bInfoShown;
    loadButton(m_pBtnShowInfo, "faceID/attendance_showInfo");
}

// Stores the type under the channel number counted from 0, taken from the digits at the end of the
// name: "CH5" gives 5 and key 4, "IP_CH12" gives 12 and key 11. Names without trailing digits are
// ignored.
void kvSceneGroupChannel::setChannelType(QString chName, QString type)
{
    QString name = chName;
    // A title starts with the translated "CH"; keys with the fixed ones.
    const QString shown = LoadStringFromID(1051);
    if (!shown.isEmpty() && name.startsWith(shown))
        name = name.mid(shown.size());
    name.remove(QStringLiteral("IP_CH")).remove(QStringLiteral("CH"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)$")).match(name);
    if (!m.hasMatch())
        return;
    // A number too large for int converts to 0, so it is dropped by the check below together with
    // "CH0".
    const int n = m.captured(1).toInt();
    if (n < 1)
        return;
    m_channelTypes.insert(n - 1, type);
}

void kvSceneGroupChannel::setImageMaplist(QMap<QString, QByteArray> images) { m_pWidAdvertising->setImageMap(images); }

// The display mode is passed on inverted: stretched pictures (true) reach the panel as false. The
// switch itself is just stored here and does not change which panel is shown.
void kvSceneGroupChannel::ImageConfigChangeSlot(bool adSwitch, bool displayMode, int seqTime)
{
    m_bAdMode = adSwitch;
    m_pWidAdvertising->setCurImageConfig(!displayMode, seqTime);
}

// Only the shown screen is arranged again after the window has moved.
void kvSceneGroupChannel::windowBaseMoveRes()
{
    (channelScreenShown() ? m_ChannelScreen : m_GroupScreen)->reMovesize();
}

// Shows or hides the shared bar controls as one set; map mode hides them because there are no
// video pages to turn or windows to act on. The list type is spelled out because the pointers have
// different classes, which the compiler could not deduce to one type.
void kvSceneGroupChannel::setOperatVisit(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnPrve, m_pBtnNext, m_pBtnLayout, m_pEditPage, m_pLabPage,
                                                       m_pBtnClearAll, m_pBtnClearOne, m_pBtnShowInfo, m_pBtnAiMark})
        w->setVisible(visible);
}

void kvSceneGroupChannel::updateClearButtons()
{
    // Clearing one needs something chosen: the selected channel window or a
    // group of the list. Left enabled, a click with nothing chosen would send
    // channel or group 0 and wipe counts the operator never picked.
    bool chosen = false;
    if (channelScreenShown()) {
        kvScenePreview *w = m_ChannelScreen->getCurFrame();
        // A selected window without a channel does not count as chosen.
        chosen = w && w->getCurChannel();
    } else {
        // A combo box reports -1 when nothing is selected, which includes an empty list.
        chosen = m_pComGroup->currentIndex() >= 0;
    }
    // Clear-all is left alone here, as it does not depend on a selection.
    m_pBtnClearOne->setEnabled(chosen);
}
