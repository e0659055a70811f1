/*
 * Builds the AI scene window and drives its cross-counting tab: a device list beside live, search
 * and setup pages. The constructor runs setupForm(), init() and CreateConnect() in that order, as
 * each uses what the one before created. A click on a device releases the previous one, connects
 * the new one's replies, reads its configuration and then starts the polling timer. Deleting the
 * current device undoes this and clears it from the pages. The other two tabs stay empty until
 * switchTab() first opens them. Many paths also keep the live view's display bar hidden while
 * another page is in front.
 */
#include "kvAIScene.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvEquipmentModel.h"
#include "KvFaceDevBtn.h"
#include "ResFun.h"
#include "kvAISceneAttendance.h"
#include "kvAISceneEnv.h"
#include "kvAISceneIds.h"
#include "kvAISceneFace.h"
#include "kvGroupData.h"
#include "kvSceneGroupChannel.h"
#include "kvSceneSearch.h"
#include "kvSceneSetup.h"
#include "kvTreeModel.h"
#include "httpObj.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using namespace kvaiscene;
constexpr int kWidth = 1007;
constexpr int kHeight = 647;
constexpr int kTabButtonSize = 48;
constexpr int kTitleButtonSize = 30;
constexpr int kListMinWidth = 235;
constexpr int kListIconSize = 21;
constexpr int kItemHeight = 30;
constexpr int kInnerButtonWidth = 75;
constexpr int kInnerButtonHeight = 25;
constexpr int kSpacerWidth = 40;
constexpr int kSpacerHeight = 20;
constexpr int kTitleSpacing = 15;
constexpr int kTitleRightMargin = 5;
constexpr int kGridBottomMargin = 5;
// resizeEvent() hides the display bar below this height: 49 hides it, 50 does not.
constexpr int kMinShownHeight = 50;
constexpr int kTreeIconCode = 361;
// fillDeviceList() leaves out devices whose m_realProtocol has this value.
constexpr int kMediaProtocol = 2;

constexpr int kTextHide = 137;
constexpr int kTextClose = 42;
constexpr int kTextCrossCount = 1377;
constexpr int kTextHumanVehicle = 2739;
constexpr int kTextAttendance = 1159;
constexpr int kTextChannel = 751;
constexpr int kTextGroup = 940;
constexpr int kTextSearch = 475;
constexpr int kTextSetup = 1509;

// These values serve as page index in m_tabs, as row of kTabIcons and as argument of tabButton(),
// so the three have to be changed together.
enum Tab { kCrossTab = 0, kHumanVehicleTab = 1, kAttendanceTab = 2 };
// Button numbers, not page numbers: the channel and group buttons share the live page, so four
// buttons lead to three pages.
enum Inner { kInnerChannel = 0, kInnerGroup = 1, kInnerSearch = 2, kInnerSetup = 3 };

// The row is the tab; column 0 holds the picture for a tab that is not selected and column 1 the
// one for the selected tab.
const char *const kTabIcons[3][2] = {{"AIScene/Cross_off", "AIScene/Cross_on"},
                                     {"AIScene/humanVehicle_off", "AIScene/humanVehicle_on"},
                                     {"AIScene/FaceAttendance_off", "AIScene/FaceAttendance_on"}};

// Qt reads eight digits as alpha first, so FF is full opacity and 95A5B9 the colour itself.
const QString kOtherTabColour = QStringLiteral(".QPushButton{color: #FF95A5B9}");

// Returns only a colour rule, meant to be appended to a button's existing sheet. The first set
// flag wins, and the blue at the end serves the editions not named here.
QString selectedTabColour()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.maroon)
        return QStringLiteral(".QPushButton{color: #932900}");
    if (e.violet)
        return QStringLiteral(".QPushButton{color: #FF9604fb}");
    if (e.tangerine)
        return QStringLiteral(".QPushButton{color: #f36c21}");
    if (e.teal)
        return QStringLiteral(".QPushButton{color: #FF23a3a4}");
    return QStringLiteral(".QPushButton{color: #FF336ED3}");
}

QIcon themeIcon(const char *name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true)); }

QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

KvFaceDevBtn *makeInnerButton(QWidget *parent, const char *name)
{
    auto *b = new KvFaceDevBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(kInnerButtonWidth, kInnerButtonHeight);
    return b;
}

// Creating the grid with the page as parent also installs it as the page's layout, so no
// setLayout() call is needed.
QGridLayout *pageGrid(QWidget *page, const char *name, bool noSpacing)
{
    auto *g = new QGridLayout(page);
    g->setObjectName(QLatin1String(name));
    if (noSpacing)
        g->setSpacing(0);
    return g;
}
} // namespace

kvAIScene::kvAIScene(QWidget *parent) : QWidget(parent)
{
    setupForm();
    init();
    CreateConnect();
}

kvAIScene::~kvAIScene()
{
    // The device may outlive the window: its replies must not reach it.
    releaseDevice();
}

// Creates widgets and layouts only; texts, colours and icons follow in init() and the signals in
// CreateConnect(). Pages made without a parent get one when they are added to their stacked
// widget.
void kvAIScene::setupForm()
{
    setObjectName(QStringLiteral("kvAIScene"));
    resize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Form"));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_5"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    // Only the right and bottom margins are replaced; left and top keep the values the layout
    // already had.
    const QMargins m = grid->contentsMargins();
    grid->setContentsMargins(m.left(), m.top(), 0, kGridBottomMargin);

    m_pBtnCCScene = makeButton(this, "m_pBtnCCScene");
    m_pBtnFaceScene = makeButton(this, "m_pBtnFaceScene");
    m_pBtnFaceScene->setLayoutDirection(Qt::LeftToRight);
    m_pBtnFaceAttendance = makeButton(this, "m_pBtnFaceAttendance");
    int column = 0;
    for (QPushButton *b : {m_pBtnCCScene, m_pBtnFaceScene, m_pBtnFaceAttendance}) {
        b->setMinimumSize(kTabButtonSize, kTabButtonSize);
        b->setMaximumHeight(kTabButtonSize);
        grid->addWidget(b, 1, column++);
    }
    // The row is laid out as columns 0 to 2 for the tabs, 3 for the stretching space and 4 to 6
    // for the title buttons. That is why the line below spans 7 columns.
    grid->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    auto *title = new QHBoxLayout;
    title->setObjectName(QStringLiteral("horizontalLayout_3"));
    title->setSpacing(kTitleSpacing);
    title->setContentsMargins(0, 0, kTitleRightMargin, 0);
    m_pBtnHide = makeButton(this, "m_pBtnHide");
    m_pBtnCloseW = makeButton(this, "m_pBtnCloseW");
    for (QPushButton *b : {m_pBtnHide, m_pBtnCloseW}) {
        b->setFixedSize(kTitleButtonSize, kTitleButtonSize);
        title->addWidget(b);
    }
    grid->addLayout(title, 1, 4, 1, 3);
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(m_line, 2, 0, 1, 7);
    outer->addLayout(grid);

    m_tabs = new QStackedWidget(this);
    m_tabs->setObjectName(QStringLiteral("stackedWidget_2"));
    outer->addWidget(m_tabs);

    // Cross-counting tab: the device list beside the inner pages.
    auto *page4 = new QWidget;
    page4->setObjectName(QStringLiteral("page_4"));
    auto *page4Grid = pageGrid(page4, "gridLayout", false);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(6);
    m_pListGroup = new QListWidget(page4);
    m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    m_pListGroup->setMinimumWidth(kListMinWidth);
    row->addWidget(m_pListGroup);
    auto *column2 = new QVBoxLayout;
    column2->setObjectName(QStringLiteral("verticalLayout"));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_pBtnChannel = makeInnerButton(page4, "m_pBtnChannel");
    m_pBtnGroup = makeInnerButton(page4, "m_pBtnGroup");
    m_pBtnSearch = makeInnerButton(page4, "m_pBtnSearch");
    m_pBtnSetup = makeInnerButton(page4, "m_pBtnSetup");
    for (KvFaceDevBtn *b : {m_pBtnChannel, m_pBtnGroup, m_pBtnSearch, m_pBtnSetup})
        buttons->addWidget(b);
    buttons->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column2->addLayout(buttons);
    m_inner = new QStackedWidget(page4);
    m_inner->setObjectName(QStringLiteral("stackedWidget"));
    const kvaiscene::Env &e = kvaiscene::env();
    struct InnerDef {
        const char *page;
        const char *grid;
        bool noSpacing;
    };
    const InnerDef defs[3] = {{"page", "gridLayout_3", true}, {"page_2", "gridLayout_2", true}, {"page_3", "gridLayout_4", false}};
    QWidget *pages[3];
    QGridLayout *grids[3];
    // The order in defs decides the page indexes: 0 holds the group view, 1 the search and 2 the
    // setup. kLivePage, kSearchPage and kSetupPage are used as indexes into this stack and must
    // agree with it.
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QLatin1String(defs[i].page));
        grids[i] = pageGrid(pages[i], defs[i].grid, defs[i].noSpacing);
        m_inner->addWidget(pages[i]);
    }
    // The environment may supply its own maker for each page's view; where a maker is not set, the
    // standard class is created. Either way the page is passed as parent.
    m_pGroupChanelScene = e.makeGroupView ? e.makeGroupView(pages[0]) : new kvSceneGroupChannel(pages[0]);
    m_pSearchScene = e.makeSearch ? e.makeSearch(pages[1]) : new kvSceneSearch(pages[1]);
    m_pSetupScene = e.makeSetup ? e.makeSetup(pages[2]) : new kvSceneSetup(pages[2]);
    m_pGroupChanelScene->setObjectName(QStringLiteral("m_pGroupChanelScene"));
    m_pSearchScene->setObjectName(QStringLiteral("m_pSearchScene"));
    m_pSetupScene->setObjectName(QStringLiteral("m_pSetupScene"));
    grids[0]->addWidget(m_pGroupChanelScene, 0, 0);
    grids[1]->addWidget(m_pSearchScene, 0, 0);
    grids[2]->addWidget(m_pSetupScene, 0, 0);
    column2->addWidget(m_inner);
    // The stretch of 1 gives the additional width of a larger window to the pages and not to the
    // device list.
    row->addLayout(column2, 1);
    page4Grid->addLayout(row, 0, 0);
    m_tabs->addWidget(page4);

    auto *page5 = new QWidget;
    page5->setObjectName(QStringLiteral("page_5"));
    // Despite its name this member is the grid of the page, not the scene. It stays empty until
    // switchTab() puts m_pFaceScene into it; m_pAttnedanceScene below works the same way for
    // attendance.
    m_pAIFaceScene = pageGrid(page5, "gridLayout_6", false);
    m_pAIFaceScene->setObjectName(QStringLiteral("m_pAIFaceScene"));
    m_tabs->addWidget(page5);
    auto *page6 = new QWidget;
    page6->setObjectName(QStringLiteral("page_6"));
    m_pAttnedanceScene = pageGrid(page6, "gridLayout_8", true);
    m_pAttnedanceScene->setObjectName(QStringLiteral("m_pAttnedanceScene"));
    m_tabs->addWidget(page6);
    m_tabs->setCurrentIndex(0);
    m_inner->setCurrentIndex(0);
}

// Applies the edition's look, the texts and the icons, then creates the timer and fills the list.
// It needs the widgets from setupForm() and must run before CreateConnect(), which connects
// m_timer.
void kvAIScene::init()
{
    const kvaiscene::Editions ed = kvaiscene::editions();
    // An empty string in a Look means that the style sheet concerned is not set at all.
    struct Look {
        QColor window;
        QString list;
        QString inner;
        QString sheet;
    };
    Look look{QColor(24, 32, 40), QStringLiteral("background-color:#182028;color:#ffffff;border:1px solid #9cb7c4;"),
              QStringLiteral("background-color:#182028"), QStringLiteral("QLabel{color:#ffffff;}")};
    // At most one branch applies. Violet changes only the list style and keeps the other default
    // values, while the rest replace the whole Look.
    if (ed.gold)
        look = {QColor(119, 119, 119), QString(), QString(), QString()};
    else if (ed.slate)
        look = {QColor(73, 73, 73), QString(), QString(), QString()};
    else if (ed.graphite)
        look = {QColor(83, 83, 83), QStringLiteral("background-color:#535353;color:#ffffff;border:1px solid #424242;"),
                QStringLiteral("background-color:#535353"), QString()};
    else if (ed.jade)
        look = {QColor(211, 229, 218), QString(), QString(), QString()};
    else if (ed.violet)
        look.list = QStringLiteral("background-color:#182028;color:#ffffff;border:1px solid #a587ba;");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(look.window, Qt::SolidPattern));
    setPalette(pal);
    if (!look.list.isEmpty())
        m_pListGroup->setStyleSheet(look.list);
    if (!look.inner.isEmpty())
        for (KvFaceDevBtn *b : {m_pBtnChannel, m_pBtnGroup, m_pBtnSearch, m_pBtnSetup})
            b->setStyleSheet(look.inner);
    if (!look.sheet.isEmpty())
        setStyleSheet(look.sheet);
    m_line->setStyleSheet(QStringLiteral("background-color:#ffffff"));

    QString background = QStringLiteral("#182028");
    if (ed.coral)
        background = QStringLiteral("#f0f0f0");
    else if (ed.jade)
        background = QStringLiteral("#ffffff");
    else if (ed.graphite)
        background = QStringLiteral("#535353");
    // setStyleSheet() replaces the whole sheet, so this base has to be set before the text colours
    // are appended further down.
    for (QPushButton *b : {m_pBtnCCScene, m_pBtnFaceScene, m_pBtnFaceAttendance})
        b->setStyleSheet(QStringLiteral(".QPushButton{background-color: %1; border:none; font-size: 21px; font: bold}")
                             .arg(background));
    for (QPushButton *b : {m_pBtnHide, m_pBtnCloseW})
        b->setStyleSheet(QStringLiteral(".QPushButton{background-color: %1; border:none}").arg(background));

    m_pListGroup->setIconSize(QSize(kListIconSize, kListIconSize));
    for (QPushButton *b : {m_pBtnCCScene, m_pBtnFaceScene, m_pBtnFaceAttendance})
        b->setIconSize(QSize(kTabButtonSize, kTabButtonSize));
    for (QPushButton *b : {m_pBtnHide, m_pBtnCloseW})
        b->setIconSize(QSize(kTitleButtonSize, kTitleButtonSize));

    m_pBtnHide->setToolTip(LoadStringFromID(kTextHide));
    m_pBtnCloseW->setToolTip(LoadStringFromID(kTextClose));
    const int tabTexts[3] = {kTextCrossCount, kTextHumanVehicle, kTextAttendance};
    for (int t = 0; t < 3; ++t) {
        tabButton(t)->setToolTip(LoadStringFromID(tabTexts[t]));
        tabButton(t)->setText(LoadStringFromID(tabTexts[t]));
    }
    m_pBtnHide->setIcon(themeIcon("AIScene/mini"));
    m_pBtnCloseW->setIcon(themeIcon("AIScene/close"));
    m_pBtnCCScene->setIcon(themeIcon(kTabIcons[kCrossTab][1]));
    m_pBtnFaceScene->setIcon(themeIcon(kTabIcons[kHumanVehicleTab][0]));
    m_pBtnFaceAttendance->setIcon(themeIcon(kTabIcons[kAttendanceTab][0]));
    // The captions are never cut: a narrow window keeps the tabs' full width.
    for (int t = 0; t < 3; ++t) {
        tabButton(t)->ensurePolished(); // the style sheet's font decides the width
        // The larger of the two widths counts: a caption needing 130 pixels gives 130, and one
        // needing 30 still gives the 48 of the icon.
        tabButton(t)->setMinimumWidth(qMax(kTabButtonSize, tabButton(t)->sizeHint().width()));
    }
    // The old sheet is repeated in front of the colour rule; setting the colour alone would lose
    // the background, the border and the bold font.
    m_pBtnCCScene->setStyleSheet(m_pBtnCCScene->styleSheet() + selectedTabColour());
    m_pBtnFaceScene->setStyleSheet(m_pBtnFaceScene->styleSheet() + kOtherTabColour);
    m_pBtnFaceAttendance->setStyleSheet(m_pBtnFaceAttendance->styleSheet() + kOtherTabColour);

    m_inner->setCurrentIndex(kLivePage);
    const int innerTexts[4] = {kTextChannel, kTextGroup, kTextSearch, kTextSetup};
    for (int i = 0; i < 4; ++i) {
        KvFaceDevBtn *b = innerButton(i);
        b->setAIScene(true);
        b->setName(LoadStringFromID(innerTexts[i]));
        b->hideClose();
        b->setSelectedEx(i == kInnerChannel, true);
    }

    // Only prepared here. OnSingleClicked() starts it after the configuration has been read, and
    // releaseDevice() stops it.
    m_timer = new QTimer(this);
    m_timer->setInterval(kv::scaledMs(kPollMs));

    // The first fill includes devices that are offline; the refill in updataDevLogin() lists only
    // those online.
    fillDeviceList(false);

    m_tabs->setCurrentIndex(kCrossTab);
    // An ordinary managed window with its own minimise and close buttons:
    // without the window manager nothing else could close or minimise it.
    setWindowFlags(Qt::Window);
}

void kvAIScene::CreateConnect()
{
    connect(m_pBtnCCScene, &QPushButton::clicked, this, [this] { switchTab(kCrossTab); });
    connect(m_pBtnFaceScene, &QPushButton::clicked, this, [this] { switchTab(kHumanVehicleTab); });
    connect(m_pBtnFaceAttendance, &QPushButton::clicked, this, [this] { switchTab(kAttendanceTab); });
    for (int i = 0; i < 4; ++i)
        connect(innerButton(i), &KvFaceDevBtn::btnClicked, this, [this, i] { switchInner(i); });
    // The view's image map is emptied before the images are requested again, and null is passed as
    // there is no widget to name.
    connect(m_pGroupChanelScene, &kvSceneGroupChannel::togetImage, this, [this] {
        m_pGroupChanelScene->setImageMaplist({});
        getImageSlot(nullptr);
    });
    // Either pointer may be null: no device has been chosen, or the device has no HTTP object.
    connect(m_pGroupChanelScene, &kvSceneGroupChannel::toClearAPI, this, [this] {
        if (m_pCurDevice && m_pCurDevice->m_httpObj) {
            m_pCurDevice->m_httpObj->ClearSelectHttp(kImageList);
            m_pCurDevice->m_httpObj->ClearSelectHttp(kImageData);
        }
    });
    if (KvEquipmentModel *model = kvaiscene::devices()) {
        // A status change only asks m_statusRebuild for a rebuild, whereas a deletion goes
        // straight to deviceDeleted(), because the list must not offer a device that is gone.
        connect(model, &KvEquipmentModel::devConnectStatusChange, this, [this] { m_statusRebuild.request(); });
        connect(model, &KvEquipmentModel::delDevForVMSOpReq, this, &kvAIScene::deviceDeleted);
    }
    connect(m_pListGroup, &QListWidget::itemClicked, this, &kvAIScene::OnSingleClicked);
    connect(m_timer, &QTimer::timeout, this, &kvAIScene::getCCScenario);
    connect(m_pSetupScene, &kvSceneSetup::imageConfigChange, m_pGroupChanelScene,
            &kvSceneGroupChannel::ImageConfigChangeSlot);
    connect(m_pSetupScene, &kvSceneSetup::getImageSig, this, &kvAIScene::getImageSlot);
    connect(m_pSetupScene, &kvSceneSetup::addImagesSig, this, &kvAIScene::addImagesSlot);
    connect(m_pSetupScene, &kvSceneSetup::deleteImageSig, this, &kvAIScene::deleteImageSlot);
    // Drops the remembered image widget when the setup page reports it cleared, so that no later
    // step uses the old pointer.
    connect(m_pSetupScene, &kvSceneSetup::clearWidgetSig, this, [this] { m_pImageWidget = nullptr; });
    connect(m_pSetupScene, &kvSceneSetup::setgroupType, this,
            [this](QMap<int, QString> types) { m_pGroupChanelScene->setGroupTypeMap(types); });
    connect(m_pSetupScene, &kvSceneSetup::setchannelType, this,
            [this](QString channel, QString type) { m_pGroupChanelScene->setChannelType(channel, type); });
    connect(m_pSetupScene, &kvSceneSetup::getParamConfig, this, &kvAIScene::getCCSetupData);
    // One signal is connected to another: the view's request makes the setup button emit
    // btnClicked, and switchInner() then runs just as after a real click, with the button
    // highlighted too.
    connect(m_pGroupChanelScene, &kvSceneGroupChannel::toSetupWidget, m_pBtnSetup, &KvFaceDevBtn::btnClicked);
    connect(m_pBtnHide, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_pBtnCloseW, &QPushButton::clicked, this, &QWidget::close);
}

// Gives null for a number that is not a Tab value. The callers here use the result unchecked, so
// their loops must stay within 0 to 2.
QPushButton *kvAIScene::tabButton(int tab) const
{
    switch (tab) {
    case kCrossTab:
        return m_pBtnCCScene;
    case kHumanVehicleTab:
        return m_pBtnFaceScene;
    case kAttendanceTab:
        return m_pBtnFaceAttendance;
    default:
        return nullptr;
    }
}

// Maps an Inner value to its button, with null for other numbers; the loops in init(),
// CreateConnect() and switchInner() rely on 0 to 3 being valid.
KvFaceDevBtn *kvAIScene::innerButton(int index) const
{
    switch (index) {
    case kInnerChannel:
        return m_pBtnChannel;
    case kInnerGroup:
        return m_pBtnGroup;
    case kInnerSearch:
        return m_pBtnSearch;
    case kInnerSetup:
        return m_pBtnSetup;
    default:
        return nullptr;
    }
}

// Rebuilds the list from the device model. Clearing it deletes the items and with them the
// selection, so no item pointer may be kept across a call. Without a model the list is left empty.
void kvAIScene::fillDeviceList(bool onlineOnly)
{
    m_pListGroup->clear();
    KvEquipmentModel *model = kvaiscene::devices();
    if (!model)
        return;
    QList<DeviceIteminfo *> devices = model->devices();
    // Sorted by identifier, so that a device keeps its place relative to the others from one
    // rebuild to the next.
    std::sort(devices.begin(), devices.end(),
              [](const DeviceIteminfo *a, const DeviceIteminfo *b) { return a->deviceId() < b->deviceId(); });
    kvTreeModel *tree = kvaiscene::tree();
    for (DeviceIteminfo *dev : devices) {
        if (!dev || !dev->m_supportCcScenario || dev->m_realProtocol == kMediaProtocol)
            continue;
        if (onlineOnly && !dev->isOnlineDev())
            continue;
        auto *item = new QListWidgetItem(dev->m_name);
        // The icon comes from the device's group in the tree; without a tree or a matching group
        // the row has text only.
        if (tree)
            if (kvGroupData *node = tree->getGroupByGrpID(dev->m_groupId))
                item->setIcon(node->icon(kTreeIconCode));
        // The whole 64-bit identifier: a truncated one would find no device.
        item->setData(kDeviceIdRole, QVariant::fromValue<quint64>(dev->deviceId()));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, kItemHeight));
        m_pListGroup->addItem(item);
        // Restores the highlight of the current device after a refill. It comes after addItem(),
        // since an item outside a list cannot be selected. Selecting from code does not emit
        // itemClicked, so the device is not opened a second time.
        if (onlineOnly && m_pCurDevice && m_pCurDevice->deviceId() == dev->deviceId())
            item->setSelected(true);
    }
}

void kvAIScene::switchTab(int tab)
{
    for (int t = 0; t < 3; ++t) {
        QPushButton *b = tabButton(t);
        b->setIcon(themeIcon(kTabIcons[t][t == tab ? 1 : 0]));
        // The appended rule has the same selector as the earlier ones, and in a style sheet the
        // later of two equal rules wins, so the newest colour shows.
        b->setStyleSheet(b->styleSheet() + (t == tab ? selectedTabColour() : kOtherTabColour));
    }
    m_tabs->setCurrentIndex(tab);
    // The bar belongs to the live page of the first tab, so both conditions are needed: returning
    // to the first tab while the search page is open leaves it hidden.
    m_pGroupChanelScene->setDisplaybar(tab == kCrossTab && m_inner->currentIndex() == kLivePage);
    // The scene is created on the first visit only; later visits find the pointer set and keep the
    // scene with its state. Adding it to the grid moves it from this window to the page.
    if (tab == kHumanVehicleTab && !m_pFaceScene) {
        const kvaiscene::Env &e = kvaiscene::env();
        m_pFaceScene = e.makeFace ? e.makeFace(this) : new kvAISceneFace(this);
        m_pAIFaceScene->addWidget(m_pFaceScene, 0, 0);
    } else if (tab == kAttendanceTab && !m_pAttendanceScene) {
        const kvaiscene::Env &e = kvaiscene::env();
        m_pAttendanceScene = e.makeAttendance ? e.makeAttendance(this) : new kvAISceneAttendance(this);
        m_pAttnedanceScene->addWidget(m_pAttendanceScene, 0, 0);
    }
}

// Highlights the pressed button, clears the other three and opens the page. Channel and group stay
// on the live page and differ only in the screen chosen there, 0 or 1. Search and setup cover the
// live view, so they hide its bar.
void kvAIScene::switchInner(int button)
{
    for (int i = 0; i < 4; ++i)
        innerButton(i)->setSelectedEx(i == button, false);
    switch (button) {
    case kInnerChannel:
    case kInnerGroup:
        m_inner->setCurrentIndex(kLivePage);
        m_pGroupChanelScene->setCurScreen(button == kInnerChannel ? 0 : 1);
        break;
    case kInnerSearch:
        m_inner->setCurrentIndex(kSearchPage);
        m_pGroupChanelScene->setDisplaybar(false);
        break;
    case kInnerSetup:
        m_inner->setCurrentIndex(kSetupPage);
        m_pSetupScene->updateInterface();
        m_pGroupChanelScene->setDisplaybar(false);
        break;
    default:
        break;
    }
}

// The caller's wish counts only while the live page is in front; on the search or setup page, true
// is turned into false.
void kvAIScene::setDisplaybar(bool shown)
{
    m_pGroupChanelScene->setDisplaybar(m_inner->currentIndex() == kLivePage ? shown : false);
}

void kvAIScene::windowBaseMoveRes() { m_pGroupChanelScene->windowBaseMoveRes(); }

// Ends replies and polling but leaves m_pCurDevice set, so the caller decides what it becomes. It
// must run while the pointer still names the old device, or the wrong object would be
// disconnected. Calling it twice does no harm.
void kvAIScene::releaseDevice()
{
    if (m_pCurDevice)
        disconnect(m_pCurDevice.data(), &DeviceIteminfo::sendHttpObjSigAISceneCC, this, &kvAIScene::recHttpResp);
    if (m_timer)
        m_timer->stop();
}

// Makes the clicked device the current one. The old device is released first, before its pointer
// is overwritten. A device whose m_loginResult is not 0 becomes current too, but it is neither
// connected nor polled.
void kvAIScene::OnSingleClicked(QListWidgetItem *item)
{
    releaseDevice();
    KvEquipmentModel *model = kvaiscene::devices();
    const quint64 id = item ? item->data(kDeviceIdRole).value<quint64>() : 0;
    m_pCurDevice = item && model ? model->getDevItemByID(id) : nullptr;
    if (!m_pCurDevice || m_pCurDevice->m_loginResult != 0)
        return;
    // The unique connection keeps each reply from being handled twice if this device is already
    // connected.
    connect(m_pCurDevice.data(), &DeviceIteminfo::sendHttpObjSigAISceneCC, this, &kvAIScene::recHttpResp,
            Qt::UniqueConnection);
    if (m_inner->currentIndex() != kLivePage)
        m_pGroupChanelScene->setDisplaybar(false);
    DeviceIteminfo *device = m_pCurDevice.data();
    m_pGroupChanelScene->setCurDevice(device);
    m_pSetupScene->clearData();
    m_pSetupScene->setCurDevice(device);
    // The busy indicator of the configuration read runs modally: the device
    // may be deleted while it waits.
    QPointer<kvAIScene> self(this);
    getCCSetupData();
    // The window is tested first: if it is gone, the second half is not evaluated and no member is
    // touched. A changed device means it was deleted or another row was clicked during the wait,
    // and this call must not start polling for it.
    if (!self || m_pCurDevice.data() != device)
        return;
    m_pSearchScene->setDevice(device);
    // Asked for once by hand, as the timer would deliver its first reading only after a full
    // interval.
    getCCScenario();
    m_timer->start();
}

// The identifier is not used: any login change rebuilds the whole list with the devices now
// online.
void kvAIScene::updataDevLogin(quint64) { fillDeviceList(true); }

// Removes the device's row and, if it is the current device, detaches it from this window and all
// three pages. For another device the list is all that changes.
void kvAIScene::deviceDeleted(quint64 id)
{
    // The device leaves the list at once, whenever the next rebuild comes.
    for (int row = m_pListGroup->count() - 1; row >= 0; --row)
        if (m_pListGroup->item(row)->data(kDeviceIdRole).value<quint64>() == id)
            delete m_pListGroup->takeItem(row);
    if (!m_pCurDevice || m_pCurDevice->deviceId() != id)
        return;
    // Called while m_pCurDevice is still set, as the disconnect needs it; only afterwards are the
    // pointer and those of the pages set to null.
    releaseDevice();
    if (m_inner->currentIndex() != kLivePage)
        m_pGroupChanelScene->setDisplaybar(false);
    m_pCurDevice = nullptr;
    m_pGroupChanelScene->setCurDevice(nullptr);
    m_pSetupScene->setCurDevice(nullptr);
    m_pSearchScene->setDevice(nullptr);
    m_pSetupScene->clearData();
}

// The bar is hidden and closewidget is emitted before the event is accepted, so receivers
// connected directly run while the window is still open.
void kvAIScene::closeEvent(QCloseEvent *event)
{
    m_pGroupChanelScene->setDisplaybar(false);
    emit closewidget();
    event->accept();
}

// Only hides the bar when the window gets too low; growing again does not bring it back from here.
void kvAIScene::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().height() < kMinShownHeight)
        m_pGroupChanelScene->setDisplaybar(false);
}

// The live view is told about each move of the window so that it can adjust its own position;
// windowBaseMoveRes() lets an owner trigger the same step.
void kvAIScene::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    m_pGroupChanelScene->windowBaseMoveRes();
}
