/*
 * Draws and runs the strip along the top of a window: page tabs at the left, a dropdown for tabs
 * that don't fit, and the menu and window buttons at the right. Each tab carries its page as a
 * void pointer in a QVariant, and that value is how a page is matched to its tab. The order of
 * m_tabs, m_currentIndex and m_visibleTabNum form the shared state: tabs below m_visibleTabNum are
 * shown, the rest sit in the dropdown. After tabs are added or removed, updateVisibleTabNum has to
 * run before resizeTabsPositon, and setCurrentIndex comes last because it announces the page
 * switch. Closing, dragging and window sizing are emitted as signals for the owner to carry out.
 * On a direct device login the bar also turns the device's firmware answers into a button state
 * and a dialog.
 */
#include "TitleBar.h"

#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvDeviceUpdateWidget.h"
#include "KvDialogRunner.h"
#include "kvUpgrade.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAccountLog.h"
#include "KvAppSettings.h"
#include "KvCpuMeter.h"
#include "KvSplashScreen.h"
#include "KvImageButtons.h"
#include "KvMonitorManage.h"
#include "KvClientSvgPushBtn.h"
#include "KvPushButton.h"
#include "KvShellRules.h"
#include "KvShellServices.h"
#include "KvTab.h"
#include "KvWindBase.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

const char *const TitleBar::kDragMimeType = "tab-drag-data";

namespace {
// Pixels a wide live tab gets on top of m_tabWidth. insertTab uses it for the width and
// resizeTabsPositon for the start of the next tab, so both have to use the same value.
constexpr int kWideExtra = 60;
constexpr int kMessageMs = 3000;
constexpr int kCpuMeterHeight = 30;
enum TextId {
    kAboutText = 322, kLockText = 685, kHelpText = 1022, kUserText = 274, kLogoutText = 2161,
    kSize1024Text = 1065, kSize1280Text = 1066, kSize1920Text = 1067, kViewText = 1068, kPlayerText = 1121,
    kMinText = 137, kMaxText = 135, kCloseText = 42, kRestoreText = 218, kUpgradeText = 2045,
    kOneUserText = 285, kDorvelCaption = 1158,
};

// Gives callers a reference they can read without a null test: while no settings instance exists,
// a default-constructed one stands in.
const KvAppSettings &editions()
{
    static KvAppSettings none;
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? *s : none;
}

QString svgPath(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg")); }

KvClientSvgPushBtn *svgButton(const char *name, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    // The picture is loaded before the size is fixed, because the size hint below is taken from
    // it.
    b->LoadImagePath(svgPath(name), QString(), 4, 2);
    // One state tile of the picture, as the bar is laid out for.
    b->setFixedSize(b->sizeHint());
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A null icon gives a text-only entry, as the three window size actions use it. The parent owns
// the action, so taking it out of a menu doesn't delete it.
QAction *menuAction(const char *icon, int text, QObject *parent)
{
    auto *a = new QAction(parent);
    if (icon)
        a->setIcon(QIcon(svgPath(icon)));
    a->setText(LoadStringFromID(text));
    return a;
}
} // namespace

TitleBar::TitleBar(QWidget *parent) : QFrame(parent), m_mimeType(QLatin1String(kDragMimeType))
{
    setAcceptDrops(true);
    // Set before any tab exists, because insertTab fixes a tab's width when it creates it and
    // nothing here widens existing tabs later.
    if (editions().isMirad && Model_ServiceLocator::kv_nLoginType == 1)
        m_tabWidth = 120;
    // The order matters: CreateConnection and CreateLayout dereference the widgets, actions and
    // main layout that CreateWidget makes.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    setObjectName(QStringLiteral("TitleBar"));
    m_pCloseBtn->setObjectName(QStringLiteral("CloseButton"));
    m_pMinBtn->hide();
    m_pMaxBtn->hide();
    // The close button starts hidden and stays so until setCloseBtnEnabled or showCloseBtn turns
    // it on.
    m_pCloseBtn->hide();
    m_pRestoreBtn->hide();
    m_pHelpAction->setVisible(false);
    m_pUserSwitchBtn->show();
}

TitleBar::~TitleBar()
{
    // A deleted child widget removes itself from its parent, so the base destructor that follows
    // doesn't meet these tabs a second time.
    qDeleteAll(m_tabs);
    m_tabs.clear();
}

void TitleBar::CreateWidget()
{
    // Login type 1 is the direct device login. It drops the user entry from the menu, adds logout
    // at its end and may offer the firmware button.
    const bool direct = Model_ServiceLocator::kv_nLoginType == 1;
    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    m_pSubTitleLabel = new QLabel(this);
    m_pSubTitleLabel->setAlignment(Qt::AlignCenter);
    m_pTitleLabel->hide();
    m_pSubTitleLabel->hide();
    m_pCpuWidget = new Widget_Cpu(this);
    m_pCpuWidget->setFixedHeight(kCpuMeterHeight);
    m_pMonitor = new MonitorManage(this);
    // Passing the bar as parent installs this as its layout. The tabs are not put into it:
    // resizeTabsPositon places them by hand over the free space in the middle.
    m_pMainLayout = new QHBoxLayout(this);
    m_pDropIndicator = new QWidget(this);
    m_pDropIndicator->setStyleSheet(QStringLiteral("background-color:red"));
    m_pDropIndicator->hide();
    m_pTabMenu = new kvPopMenuWidget(this);
    m_pUserMenu = new kvPopMenuWidget(this);
    m_pLockAction = menuAction("home/Header/lock", kLockText, this);
    m_pHelpAction = menuAction("home/Header/help", kHelpText, this);
    m_pAboutAction = menuAction("home/Header/about", kAboutText, this);
    m_pUserAction = menuAction("home/Header/user", kUserText, this);
    m_pLogoutAction = menuAction("home/Header/shutdown", kLogoutText, this);
    m_pUserMenu->addAction(m_pLockAction);
    if (!direct)
        m_pUserMenu->addAction(m_pUserAction);
    m_pUserMenu->addAction(m_pAboutAction);
    m_pUserMenu->addAction(m_pHelpAction);
    m_pMinBtn = svgButton("home/Header/mini", this);
    m_pMinBtn->setToolTip(LoadStringFromID(kMinText));
    m_pMaxBtn = svgButton("home/Header/max", this);
    m_pMaxBtn->setToolTip(LoadStringFromID(kMaxText));
    m_pCloseBtn = svgButton("home/Header/close", this);
    m_pCloseBtn->setToolTip(LoadStringFromID(kCloseText));
    m_pRestoreBtn = svgButton("home/Header/restore", this);
    m_pRestoreBtn->setToolTip(LoadStringFromID(kRestoreText));
    m_pUserSwitchBtn = svgButton("home/Header/userSwitch", this);
    m_pUpgradeBtn = svgButton("home/Header/Upgrade", this);
    m_pTabMenuBtn = new KvPushButton(this);
    m_pTabMenuBtn->setResName(svgPath("home/Header/tab_dropdown"), QSize(24, kHeight), QString());
    m_pTabMenuBtn->hide();
    m_pSize1024Action = menuAction(nullptr, kSize1024Text, this);
    m_pSize1280Action = menuAction(nullptr, kSize1280Text, this);
    m_pSize1920Action = menuAction(nullptr, kSize1920Text, this);
    for (QAction *a : {m_pSize1024Action, m_pSize1280Action, m_pSize1920Action})
        a->setCheckable(true);
    m_pSize1024Action->setVisible(false);
    m_pSizeMenu = new kvPopMenuWidget(this);
    m_pSizeMenu->addAction(m_pSize1024Action);
    m_pSizeMenu->addAction(m_pSize1280Action);
    m_pSizeMenu->addAction(m_pSize1920Action);
    m_pViewBtn = svgButton("home/Header/view", this);
    m_pViewBtn->setToolTip(LoadStringFromID(kViewText));
    if (editions().isMirad)
        m_pViewBtn->hide();
    m_pPlayerBtn = svgButton("home/Header/player", this);
    m_pPlayerBtn->setObjectName(QStringLiteral("m_pPlayerBtn"));
    m_pPlayerBtn->setToolTip(LoadStringFromID(kPlayerText));
    if (editions().isZandor)
        m_pPlayerBtn->hide();
    m_pUpgradeBtn->hide();
    m_pLogoutAction->setVisible(false);
    if (!direct) {
        m_pUserSwitchBtn->setToolTip(LoadStringFromID(kUserText));
    } else {
        m_pUpgradeBtn->setToolTip(LoadStringFromID(kUpgradeText));
        m_pLogoutAction->setVisible(true);
        m_pUserMenu->addAction(m_pLogoutAction);
        // The button is offered for a device that upgrades over HTTP or FTP.
        DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
        if (device && device->m_paramWrap
            && (device->m_paramWrap->isSupportHttpUpgrade() || device->m_paramWrap->isSupportFtpUpgrade()))
            m_pUpgradeBtn->show();
    }
}

void TitleBar::CreateConnection()
{
    connect(m_pMinBtn, &QPushButton::clicked, this, &TitleBar::minRequest);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &TitleBar::closeRequest);
    connect(m_pUserSwitchBtn, &QPushButton::clicked, this, &TitleBar::switchUserMenu);
    connect(m_pViewBtn, &QPushButton::clicked, this, &TitleBar::viewMenu);
    connect(m_pPlayerBtn, &QPushButton::clicked, this, &TitleBar::OpenPlayer);
    connect(m_pTabMenuBtn, &QPushButton::clicked, this, &TitleBar::popupMenu);
    connect(m_pUserAction, &QAction::triggered, this, &TitleBar::switchUser);
    connect(m_pLockAction, &QAction::triggered, this, &TitleBar::openlock);
    connect(m_pHelpAction, &QAction::triggered, this, &TitleBar::openHelp);
    connect(m_pAboutAction, &QAction::triggered, this, &TitleBar::openAbout);
    connect(m_pLogoutAction, &QAction::triggered, this, &TitleBar::logout);
    connect(m_pUpgradeBtn, &QPushButton::clicked, this, &TitleBar::updateDevice);
    // The direct-login device's firmware answers come to the bar.
    if (Model_ServiceLocator::kv_nLoginType == 1)
        if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin()) {
            connect(device, &DeviceIteminfo::upgradeByDevLogin, this, &TitleBar::recvUpdateInfo);
            connect(device, &DeviceIteminfo::FtpUpgradeData, this, &TitleBar::recvFtpUpdateInfo);
        }
    // The flag is changed before the signal goes out. It records the last request made here, not
    // the window's real state, and mouseDoubleClickEvent reads it to choose between enlarging and
    // restoring.
    connect(m_pRestoreBtn, &QPushButton::clicked, this, [this] {
        m_bMaximized = false;
        emit showMinRequest();
    });
    connect(m_pMaxBtn, &QPushButton::clicked, this, [this] {
        m_bMaximized = true;
        emit showMaxRequest();
    });
    connect(m_pSize1024Action, &QAction::triggered, this, &TitleBar::show1024768);
    connect(m_pSize1280Action, &QAction::triggered, this, &TitleBar::show1280800);
    connect(m_pSize1920Action, &QAction::triggered, this, &TitleBar::show19201080);
}

void TitleBar::CreateLayout()
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pTitleLayout = new QVBoxLayout;
    m_pTitleLayout->addStretch();
    m_pTitleLayout->addWidget(m_pTitleLabel);
    m_pTitleLayout->addStretch();
    // The left margin of 190 keeps the column at least that wide even with the title hidden, and
    // the tabs start at the column's right edge. stripStart falls back to the same 190, so change
    // both together.
    m_pTitleLayout->setContentsMargins(190, 0, 0, 20);
    m_pRightLayout = new QHBoxLayout;
    m_pMainLayout->addLayout(m_pTitleLayout);
    m_pMainLayout->addStretch();
    m_pMainLayout->addWidget(m_pTabMenuBtn);
    m_pMainLayout->addLayout(m_pRightLayout);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(7);
    row->addStretch();
    for (KvClientSvgPushBtn *b : {m_pViewBtn, m_pUpgradeBtn, m_pUserSwitchBtn, m_pPlayerBtn, m_pMinBtn, m_pRestoreBtn,
                            m_pMaxBtn, m_pCloseBtn}) {
        // The layout then measures the button by its real rectangle instead of the style's layout
        // rectangle, so the spacing of 7 is what shows between buttons.
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        row->addWidget(b);
    }
    row->addSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    m_pButtonColumn = new QVBoxLayout;
    m_pButtonColumn->addLayout(row);
    m_pButtonColumn->addSpacing(1);
    m_pButtonColumn->addWidget(m_pCpuWidget);
    m_pButtonColumn->addStretch();
    m_pButtonColumn->setContentsMargins(0, 0, 0, 0);
    // Stretch is set by item index, which follows the add calls above: 0 is the button row, 1 the
    // one-pixel spacer. An item added ahead of them would shift these numbers.
    m_pButtonColumn->setStretch(0, 1);
    m_pButtonColumn->setStretch(1, 1);
    m_pRightLayout->setContentsMargins(22, 0, 0, 0);
    m_pRightLayout->setSpacing(6);
    m_pRightLayout->addLayout(m_pButtonColumn);
    m_pMonitor->hide();
}

// Maps 0, 1 and 2 to the three window sizes. Any other index gives null, which the caller has to
// test.
QAction *TitleBar::sizeAction(int i) const
{
    switch (i) {
    case 0: return m_pSize1024Action;
    case 1: return m_pSize1280Action;
    case 2: return m_pSize1920Action;
    default: return nullptr;
    }
}

// An empty string leaves that label as it is, both text and visibility, so one of the two can be
// changed without touching the other.
void TitleBar::setTitle(const QString &title, const QString &subTitle)
{
    if (!title.isEmpty()) {
        m_pTitleLabel->setText(title);
        m_pTitleLabel->show();
    }
    if (!subTitle.isEmpty()) {
        m_pSubTitleLabel->setText(subTitle);
        m_pSubTitleLabel->show();
    }
    update();
}

void TitleBar::SetTitlePixmap(const QString &path)
{
    // The picture shows up only after loadBkPixmap has run, because paintEvent draws nothing
    // before that.
    m_titlePixmap.load(path);
    update();
}

void TitleBar::loadBkPixmap(const QString &left, const QString &, const QString &)
{
    m_bBkLoaded = true;
    m_bkLeft.load(left);
    m_bkMiddle.load(left);
    m_bkRight.load(left);
    // The bar takes its height from the background. A picture that failed to load has height 0 and
    // would flatten the bar, hence the fallback to kHeight.
    setFixedHeight(m_bkMiddle.isNull() ? kHeight : m_bkMiddle.height());
}

void TitleBar::setCloseBtnEnabled(bool enabled) { m_pCloseBtn->setVisible(enabled); }
void TitleBar::showCloseBtn(bool show) { m_pCloseBtn->setVisible(show); }

void TitleBar::hideUserToolMenu()
{
    // The actions leave the menu but live on as children of the bar. Removing one that was not
    // added, such as the user entry on a direct login, does nothing.
    m_pUserMenu->removeAction(m_pLockAction);
    m_pUserMenu->removeAction(m_pUserAction);
}

// ---- tab strip ---------------------------------------------------------------

int TitleBar::stripStart() const
{
    // QRect::right() is the last column inside the rectangle, so one more is the first free one: a
    // column covering 0 to 189 gives 190. Before the first layout pass the rectangle is invalid
    // and the column's left margin is used.
    const QRect r = m_pTitleLayout ? m_pTitleLayout->geometry() : QRect();
    return r.isValid() ? r.right() + 1 : 190;
}

// insertTab makes the same edition and page test when it widens a tab. If the two disagreed, the
// following tabs would overlap the wide one or leave a gap after it.
bool TitleBar::isWideLiveTab(const KvTab *tab) const
{
    const KvAppSettings &ed = editions();
    return (ed.isPellorin || ed.isQuillon) && tab->getMainName() == QLatin1String("Mainview");
}

// Index 0 is not literal here: once the strip holds a tab, insertTab replaces it with
// firstFreePosition(). The new tab becomes the current one.
void TitleBar::addTab(const QString &icon, const QString &iconHover, const QString &text, QVariant &data)
{
    insertTab(0, icon, iconHover, text, data, false, QString());
}

// Accepts 0 up to and including the number of tabs, the last meaning append; anything else is
// ignored without a signal.
void TitleBar::insertTab(int index, const QString &icon, const QString &iconHover, const QString &text,
                         QVariant &data, bool addFlag, const QString &indexName)
{
    if (index < 0 || index > m_tabs.size())
        return;
    if (index == 0 && !m_tabs.isEmpty())
        index = firstFreePosition();
    // The first tab of a strip with a fixed first tab, and every tab on a direct login, is created
    // neither closable nor movable, whatever the general switches say.
    const bool fixed = (m_tabs.isEmpty() && m_bFirstTabFixed) || Model_ServiceLocator::kv_nLoginType == 1;
    auto *tab = new KvTab(icon, iconHover, text, this, fixed ? false : m_bCloseEnable, fixed ? false : m_bMoveEnable);
    // The pointer comes back out of a void pointer, so it must have been stored from a QWidget
    // pointer and not from a derived type. A variant without such a pointer yields null, hence the
    // tests on page.
    auto *page = static_cast<QWidget *>(data.value<void *>());
    if (page && page->objectName() == QLatin1String("alarm"))
        tab->setClose(false);
    tab->setData(data);
    connect(tab, &KvTab::moveTab, this, &TitleBar::moveTabRespose, Qt::UniqueConnection);
    connect(tab, &KvTab::presseTab, this, &TitleBar::presseTabRespose, Qt::UniqueConnection);
    connect(tab, &KvTab::removeTab, this, &TitleBar::removeTabRespose, Qt::UniqueConnection);
    tab->setFixedWidth(m_tabWidth);
    tab->setFixedHeight(height());
    const KvAppSettings &ed = editions();
    if (page && page->objectName() == QLatin1String("Mainview") && (ed.isPellorin || ed.isQuillon)) {
        tab->setAddEnable(addFlag, indexName, page->objectName(), text);
        tab->setFixedWidth(m_tabWidth + kWideExtra);
    } else {
        tab->setAddEnable(addFlag, indexName, QString(), QString());
    }
    // Read before the insertion, since afterwards the list is no longer empty.
    const bool wasEmpty = m_tabs.isEmpty();
    m_tabs.insert(index, tab);
    // Every tab takes its slot before the new one becomes current: making it
    // current runs the event loop (the page switch), where the strip is
    // painted and a press lands, and it must be the strip with the new tab.
    updateVisibleTabNum();
    resizeTabsPositon(false);
    setCurrentIndex(wasEmpty ? 0 : index);
}

// Takes the tab out for good, unlike the overload with a QVariant, which only asks the owner to
// close it. An index outside the list is ignored.
void TitleBar::removeTab(int index, bool animate)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // Remembered as a pointer, because taking a tab out shifts the indexes after it.
    KvTab *current = tabAt(m_currentIndex);
    KvTab *tab = m_tabs.takeAt(index);
    tab->close();
    delete tab;
    // The others close the gap before one becomes current, as on insertion.
    updateVisibleTabNum();
    resizeTabsPositon(animate);
    if (m_tabs.isEmpty())
        return;
    // When the current tab goes, its left neighbour follows: removing 3 selects 2, and removing 0
    // selects the new first tab. Otherwise the same tab stays current under its new index: with 4
    // current, removing 1 makes it 3. currentChanged is emitted either way.
    if (current == tab)
        setCurrentIndex(index > 0 ? index - 1 : 0);
    else
        setCurrentIndex(m_tabs.indexOf(current));
}

// Returns the first tab whose data equals the given value, or -1 when there is none.
int TitleBar::indexOf(const QVariant &data) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i]->data() == data)
            return i;
    return -1;
}

// Only a request: the tab stays until the receiver of tabCloseRequested calls removeTab with an
// index.
void TitleBar::removeTab(QVariant &data, bool)
{
    const int i = indexOf(data);
    if (i >= 0)
        emit tabCloseRequested(i);
}

// Changes the order alone. The caller has to run resizeTabsPositon afterwards to move the tabs on
// screen and renumber the dropdown entries, and no currentChanged is emitted.
bool TitleBar::moveTab(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_tabs.size() || to >= m_tabs.size() || from == to)
        return false;
    // Both ends must be movable, so a fixed tab can neither be dragged away nor pushed out of its
    // place.
    if (!m_tabs[from]->moveEnable() || !m_tabs[to]->moveEnable())
        return false;
    KvTab *current = tabAt(m_currentIndex);
    m_tabs.move(from, to);
    // The current tab is found again by pointer: with 2 current, moving 4 to 1 pushes it to 3.
    m_currentIndex = m_tabs.indexOf(current);
    return true;
}

void TitleBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // All tabs are released first, so that just one ends up pressed.
    for (KvTab *t : m_tabs)
        t->setPressed(false);
    m_currentIndex = index;
    m_tabs[index]->setPressed(true);
    // A tab from the dropdown is brought into view. With 4 tabs visible and index 6 chosen, it
    // moves to firstFreePosition() and moveTab updates m_currentIndex with it. If one of the two
    // tabs may not move, the order and the index stay as they are.
    if (index >= m_visibleTabNum) {
        moveTab(index, firstFreePosition());
        resizeTabsPositon(false);
    }
    // Sends the member, not the argument, because the move above may have changed the position. It
    // is emitted even when the tab was already current.
    emit currentChanged(m_currentIndex);
}

void TitleBar::setCurrentByData(const QVariant &data)
{
    const int i = indexOf(data);
    if (i < 0)
        return;
    setCurrentIndex(i);
    // Passes the data rather than i, which may no longer be the tab's position after
    // setCurrentIndex.
    pressdatatab(data);
}

void TitleBar::pressdatatab(const QVariant &data)
{
    auto *page = static_cast<QWidget *>(data.value<void *>());
    if (editions().isTolva && page && page->objectName() == QLatin1String("Mainview"))
        emit SendUpgradePopSig();
}

void TitleBar::setData(int index, QVariant &data)
{
    if (KvTab *t = tabAt(index))
        t->setData(data);
}

QVariant TitleBar::getData(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->data() : QVariant();
}

// Gives the slot assigned to the tab, not where it is drawn at the moment; the two differ while it
// is dragged or animated.
QRect TitleBar::tabRect(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->restingRect() : QRect();
}

int TitleBar::tabIndexAtPoint(const QPoint &p) const
{
    for (int i = 0; i < m_tabs.size() && i < m_visibleTabNum; ++i) {
        const QRect r = m_tabs[i]->restingRect();
        // The spacing to the right counts as part of the tab, so there are no dead columns between
        // tabs. A tab of width 120 at 190 has right() 309; with a spacing of 2 it answers for 190
        // to 311, and the next starts at 312. The height of the point is not looked at.
        if (p.x() >= r.left() && p.x() <= r.right() + m_tabSpacing)
            return i;
    }
    return -1;
}

// More than a query: a current tab that sits in the dropdown is moved into the visible part. True
// means it was in the dropdown when called, even if moveTab refused.
bool TitleBar::checkCurIndexIsInMenu()
{
    if (m_currentIndex < m_visibleTabNum)
        return false;
    moveTab(m_currentIndex, firstFreePosition());
    resizeTabsPositon(false);
    return true;
}

QIcon TitleBar::getIcon(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->getIcon() : QIcon();
}

QIcon TitleBar::getIcon_hover(int index) const
{
    const KvTab *t = tabAt(index);
    if (!t)
        return QIcon();
    return editions().isHarlen ? t->getIcon_hover() : t->getIcon();
}

QString TitleBar::getIconStr(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->iconPath() : QString();
}

QString TitleBar::getIcon_hoverStr(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->iconHoverPath() : QString();
}

QString TitleBar::getText(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->getText() : QString();
}

QString TitleBar::getText(QVariant &data) const { return getText(indexOf(data)); }

QString TitleBar::getViewTitleName(int index) const
{
    const KvTab *t = tabAt(index);
    return t ? t->getTitleName() : QString();
}

QString TitleBar::getViewTitleName(QWidget *page) const
{
    // Wrapped as a void pointer made from a QWidget pointer, the same form insertTab reads, so
    // that indexOf can find it.
    return getViewTitleName(indexOf(QVariant::fromValue(static_cast<void *>(page))));
}

// The flag also acts later: insertTab reads it when the first tab enters an empty strip.
void TitleBar::fixFirstTab(bool fixed)
{
    m_bFirstTabFixed = fixed;
    if (!m_tabs.isEmpty()) {
        m_tabs.first()->setClose(!fixed);
        m_tabs.first()->setMove(!fixed);
        m_tabs.first()->hideCloseButton();
    }
}

void TitleBar::setCloseEnable(bool enable)
{
    m_bCloseEnable = enable;
    // Starts at 1 while the first tab is fixed, so it keeps its own setting. Tabs inserted later
    // take the stored flag.
    for (int i = m_bFirstTabFixed ? 1 : 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setClose(enable);
        m_tabs[i]->hideCloseButton();
    }
}

void TitleBar::setMoveEnable(bool enable)
{
    m_bMoveEnable = enable;
    for (int i = m_bFirstTabFixed ? 1 : 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setMove(enable);
}

void TitleBar::updateVisibleTabNum()
{
    int wide = 0;
    for (int i = 1; i < m_tabs.size(); ++i)
        if (isWideLiveTab(m_tabs[i]))
            ++wide;
    // Reads the laid-out position of the right column, so the main layout has to be up to date;
    // resizeEvent activates it for that reason.
    const int available = m_pRightLayout->geometry().left() - stripStart();
    const kvshell::StripLayout s = kvshell::stripLayout(wide, m_tabWidth, m_tabSpacing, available,
                                                        m_pTabMenuBtn->width(), m_tabs.size());
    m_pTabMenuBtn->setVisible(s.overflow);
    m_visibleTabNum = s.visible;
}

// Gives every tab its slot and rebuilds the dropdown from those that don't fit. It relies on
// m_visibleTabNum, so that has to be recomputed first when the bar's width or the number of tabs
// has changed.
void TitleBar::resizeTabsPositon(bool animate)
{
    m_pTabMenu->clear();
    int x = stripStart();
    for (int i = 0; i < m_tabs.size(); ++i) {
        KvTab *tab = m_tabs[i];
        if (i > 0) {
            // The step depends on the tab before, not on this one. From 190 with width 120 and
            // spacing 2, the second tab starts at 312, or at 372 if the first is a wide live tab.
            x += m_tabWidth + m_tabSpacing;
            if (isWideLiveTab(m_tabs[i - 1]))
                x += kWideExtra;
        }
        const QRect target(x, 0, tab->width(), height());
        if (i < m_visibleTabNum) {
            tab->show();
            // Set before the animation starts, because animationMove() is given no target of its
            // own.
            tab->setRestingRect(target);
            if (animate)
                tab->animationMove();
            else
                tab->setGeometry(target);
        } else {
            tab->hide();
            tab->move(m_pTabMenuBtn->x(), 0);
            tab->setRestingRect(target);
            auto *action = new QAction(tab->getIcon(), tab->getText(), m_pTabMenuBtn);
            // The entry remembers the tab's index at this moment and menuClicked trusts it, so the
            // menu must be rebuilt after each change of order.
            action->setData(i);
            connect(action, &QAction::triggered, this, &TitleBar::menuClicked, Qt::UniqueConnection);
            m_pTabMenu->addAction(action);
        }
    }
}

int TitleBar::dropIndexAt(int x) const
{
    QList<QRect> rects;
    // Offers the visible tabs alone as drop places, by their slots and not by positions in
    // mid-animation.
    for (int i = 0; i < m_tabs.size() && i < m_visibleTabNum; ++i)
        rects << m_tabs[i]->restingRect();
    return kvshell::dropIndex(x, rects, m_tabSpacing, m_bFirstTabFixed);
}

void TitleBar::popupMenu() { m_pTabMenu->popup(m_pTabMenuBtn->mapToGlobal(m_pTabMenuBtn->rect().bottomLeft())); }

void TitleBar::menuClicked()
{
    // The index comes from the triggering action. Called directly, sender() is null and nothing
    // happens.
    if (auto *a = qobject_cast<QAction *>(sender()))
        setCurrentIndex(a->data().toInt());
}

void TitleBar::presseTabRespose(KvTab *tab, QMouseEvent *event)
{
    // Kept even when the tab is already current, because moveTabRespose compares against it to
    // tell which way the drag goes.
    m_lastTabDragPos = mapFromGlobal(event->globalPos());
    const int i = m_tabs.indexOf(tab);
    if (i >= 0 && i != m_currentIndex) {
        setCurrentIndex(i);
        pressdatatab(tab->data());
    }
}

void TitleBar::removeTabRespose(KvTab *tab)
{
    const int i = m_tabs.indexOf(tab);
    if (i >= 0)
        emit tabCloseRequested(i);
}

// Reorders tabs during a drag. The dragged tab is taken to be the current one, which
// presseTabRespose made it when it was pressed.
void TitleBar::moveTabRespose(KvTab *tab, QMouseEvent *event)
{
    const QPoint global(qRound(event->screenPos().x()), qRound(event->screenPos().y()));
    const QPoint p = mapFromGlobal(global);
    int s = -1;
    for (int i = 0; i < m_tabs.size() && i < m_visibleTabNum; ++i) {
        const QRect r = m_tabs[i]->restingRect();
        if (p.x() >= r.left() && p.x() <= r.right() + m_tabSpacing) {
            s = i;
            break;
        }
    }
    if (s >= 0 && s != m_currentIndex) {
        const QRect slot = m_tabs[s]->restingRect();
        const int centre = slot.left() + slot.width() / 2;
        // Tabs swap once the dragged one's leading edge passes the middle of the slot under the
        // pointer, and only in the direction of the pointer's movement, which keeps them from
        // flipping back and forth. For a slot at 312 of width 120 the middle is 372, so a tab of
        // width 120 dragged to the right swaps once its x exceeds 252.
        if (p.x() > m_lastTabDragPos.x() && s > m_currentIndex && tab->x() + tab->width() > centre) {
            if (moveTab(m_currentIndex, s))
                resizeTabsPositon(true);
        } else if (p.x() < m_lastTabDragPos.x() && s < m_currentIndex && tab->x() < centre) {
            if (moveTab(m_currentIndex, s))
                resizeTabsPositon(true);
        }
    }
    // Updated after the comparisons above; earlier, both positions would be equal and no direction
    // could be seen.
    m_lastTabDragPos = p;
    if (!rect().contains(p) && tab->dragEnable()) {
        if (KvTab *current = tabAt(m_currentIndex)) {
            // Outside the bar the tab is sent an artificial release, so it can end its own drag
            // before tabLeave hands the page over. sendEvent runs to completion at once, which is
            // why the event can live on the stack.
            QMouseEvent release(QEvent::MouseButtonRelease, event->localPos(), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(current, &release);
        }
        emit tabLeave(m_currentIndex);
    }
}

// ---- user menu and buttons ---------------------------------------------------------

void TitleBar::switchUserMenu()
{
    // popup() returns without waiting; the choice arrives through the triggered connections.
    m_pUserMenu->popup(m_pUserSwitchBtn->mapToGlobal(m_pUserSwitchBtn->rect().bottomLeft()));
}

void TitleBar::viewMenu() { m_pSizeMenu->popup(m_pViewBtn->mapToGlobal(m_pViewBtn->rect().bottomLeft())); }

void TitleBar::openlock()
{
    // Without an installed password check nothing is emitted and no lock entry is written to the
    // log.
    if (!KvShellServices::instance()->canLock()) {
        qWarning() << "lock screen: no password check installed, the screen is not locked";
        return;
    }
    emit lockApp();
    KvAccountLog::writeLock(true, Model_ServiceLocator::getCurUser());
}

void TitleBar::openAbout()
{
    Dialog_Base dialog(LoadStringFromID(kAboutText), this, true, 0);
    dialog.setContentWidget(new Widget_About);
    dialog.activateWindow();
    kvwidgets::runDialog(&dialog);
}

void TitleBar::switchUser()
{
    // With one account (or on a direct device login) there is nobody to switch to.
    if (!KvShellServices::instance()->switchUser(this))
        KvShellServices::message(LoadStringFromID(kOneUserText), kMessageMs);
}

void TitleBar::RestoreAlarm()
{
    if (KvTab *t = tabAt(m_currentIndex))
        emit t->removeTab(t);
}

void TitleBar::logout()
{
    // Set before the close is requested, so that it already holds for whatever runs during
    // closing.
    MainWindow::s_simpleLogout = true;
    if (auto *main = qobject_cast<MainWindow *>(KvWindBase::s_mainwindow))
        main->closeWindowRespone(false);
}

void TitleBar::OpenPlayer() { MainWindow::OpenLocalPlayer(QString()); }

// ---- window drag, painting ---------------------------------------------------------

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Global coordinates are used because the bar moves along with the window it drags, which
        // would distort local ones.
        m_pressPos = event->globalPos();
        m_bMousePressed = true;
        emit pressWindowRequest();
    }
    // Ignoring the event lets it travel on to the parent widget.
    event->ignore();
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bMousePressed) {
        // m_pressPos is left alone here, so movement made while the tip shows is included in the
        // next step that is sent.
        if (m_pCpuWidget->isToolTipShow())
            return;
        // Each signal carries the distance since the previous one, not since the press: x going
        // 100, 104, 110 sends 4 and then 6.
        emit moveWindowRequest(event->globalPos() - m_pressPos);
        m_pressPos = event->globalPos();
    }
    event->ignore();
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bMousePressed = false;
    event->ignore();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_bMaximized) {
        m_bMaximized = false;
        emit showMinRequest();
    } else {
        m_bMaximized = true;
        emit showMaxRequest();
    }
    event->ignore();
}

void TitleBar::paintEvent(QPaintEvent *)
{
    if (!m_bBkLoaded)
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.drawPixmap(w - m_bkRight.width(), 0, m_bkRight);
    const KvAppSettings &ed = editions();
    // One edition stretches the middle picture over the whole bar, covering the right one just
    // drawn. The others scale it into the space between the side widths.
    if (ed.isZandor)
        painter.drawPixmap(rect(), m_bkMiddle);
    else
        painter.drawPixmap(QRect(m_bkLeft.width(), 0, w - m_bkLeft.width() - m_bkRight.width(), h), m_bkMiddle);
    if (ed.isDorvel) {
        // Created on the first paint that needs it and kept for later ones; the bar owns it.
        if (!m_pLogoRenderer)
            m_pLogoRenderer = new QSvgRenderer(ResFun::GetImageFromFile(QStringLiteral("app_name.svg")), this);
        const QRect box = m_pLogoRenderer->viewBox();
        m_pLogoRenderer->render(&painter, box);
        painter.setPen(Qt::white);
        const KvAppSettings *s = KvAppSettings::instance();
        // Language value 4 gets the smaller size 8; other values, or missing settings, get 10.
        // Weight 75 is bold on Qt 5's scale.
        QFont font(QStringLiteral("Arial"), s && s->function_customize_LanguageCurrent.value() == 4 ? 8 : 10, 75);
        painter.setFont(font);
        // QRect built from two corner points includes both, so the caption wraps within 140 by 40
        // pixels.
        painter.drawText(QRect(QPoint(box.right(), 10), QPoint(box.right() + 139, 49)),
                         Qt::AlignLeft | Qt::TextWordWrap, LoadStringFromID(kDorvelCaption));
        // Leaves before the title picture, which would otherwise be painted over the logo.
        return;
    }
    painter.drawPixmap(0, 0, m_titlePixmap);
}

void TitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QRect t = m_pTitleLabel->geometry();
    // The subtitle is not in a layout and has to follow the title by hand. With the title's bottom
    // at 30 it covers 25 to 44, overlapping it slightly.
    m_pSubTitleLabel->setGeometry(QRect(QPoint(t.left(), t.bottom() - 5), QPoint(t.right(), t.bottom() + 14)));
    if (m_pMainLayout)
        m_pMainLayout->activate();
    updateVisibleTabNum();
    // Keeps the current tab in view when the bar shrinks. The page stays the same, so
    // currentChanged is not emitted.
    if (m_currentIndex >= m_visibleTabNum)
        moveTab(m_currentIndex, firstFreePosition());
    resizeTabsPositon(false);
}

void TitleBar::hideEvent(QHideEvent *event)
{
    // Popup menus are windows of their own and would stay on screen after the bar is gone.
    m_pTabMenu->hide();
    m_pUserMenu->hide();
    m_pSizeMenu->hide();
    QFrame::hideEvent(event);
}

// ---- drop target --------------------------------------------------------------------

bool TitleBar::acceptsDrag(const QMimeData *data, QObject *source) const
{
    // Only a page drag started by a title bar of this very process: the
    // payload is an address, meaningless (and dangerous) from anywhere else.
    return data && data->hasFormat(m_mimeType) && qobject_cast<KvWindBase *>(source) &&
           KvWindBase::dragRecordFromMime(data);
}

void TitleBar::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrag(event->mimeData(), event->source()))
        return;
    // accept() keeps the action set here, whereas acceptProposedAction() would put the proposed
    // one back.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_pDropIndicator->show();
}

void TitleBar::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrag(event->mimeData(), event->source()))
        return;
    // Stored because dropEvent uses the place found by the last move instead of working it out
    // again.
    m_dropIndex = dropIndexAt(event->pos().x());
    // The marker fills the gap after the tab before the drop place. If tab 0 covers 190 to 309 and
    // the spacing is 2, index 1 marks 310 and 311; index 0 marks the gap ahead of the strip.
    if (m_dropIndex > 0 && tabAt(m_dropIndex - 1))
        m_pDropIndicator->setGeometry(tabRect(m_dropIndex - 1).right() + 1, 0, m_tabSpacing, height());
    else
        m_pDropIndicator->setGeometry(stripStart() - m_tabSpacing, 0, m_tabSpacing, height());
    // Tabs created after the marker are stacked above it, so it has to be raised to be seen.
    m_pDropIndicator->raise();
    event->accept();
}

void TitleBar::dragLeaveEvent(QDragLeaveEvent *) { m_pDropIndicator->hide(); }

void TitleBar::dropEvent(QDropEvent *event)
{
    if (!acceptsDrag(event->mimeData(), event->source()))
        return;
    m_pDropIndicator->hide();
    // The mime data belongs to the drag, so receivers should read it during this call and not keep
    // the pointer.
    emit dragIn(m_dropIndex, event->mimeData());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// ---- firmware notices of the direct-login device ------------------------------------------

namespace {
// Null on any other kind of login, so callers test the result before use.
DeviceIteminfo *directLoginDevice()
{
    return Model_ServiceLocator::kv_nLoginType == 1 ? Model_ServiceLocator::getDevForDevLogin() : nullptr;
}
constexpr int kNoticeTitleText = 552;

// The bar reads and writes the device's own upgrade record.
kvshell::UpgradeRecord recordOf(kvUpgrade &helper)
{
    // Copies the helper's state into a plain record for the notice rules. store() is the way back,
    // and a field added to one needs its partner in the other; newData stands for
    // m_autoCheckOutstanding.
    kvshell::UpgradeRecord r;
    r.checkStatus = helper.m_checkStatus;
    r.lastData = helper.m_lastData;
    r.newData = helper.m_autoCheckOutstanding;
    r.httpInfo = helper.m_lastFromHttp;
    return r;
}

void store(kvUpgrade &helper, const kvshell::UpgradeRecord &r)
{
    helper.m_checkStatus = r.checkStatus;
    helper.setLastData(r.lastData, r.newData);
    helper.m_lastFromHttp = r.httpInfo;
}
} // namespace

void TitleBar::updateDevice()
{
    DeviceIteminfo *device = directLoginDevice();
    if (!device)
        return;
    int method = 0;
    if (device->upgradeHelper().m_autoCheckOutstanding) {
        // Data of an earlier check is on hand: the operator sees its outcome.
        device->upgradeHelper().setCheckStatus(false);
        device->m_autoUpgradeCheck = false;
        method = 1;
    }
    // The outcome comes back through the device signals connected in CreateConnection and ends in
    // recvUpdateInfo or recvFtpUpdateInfo.
    device->upgradebymethod(method, this);
}

// The button picture and the dialog are decided separately, so a notice can change the button
// without opening anything.
void TitleBar::applyUpgradeNotice(const kvshell::UpgradeNotice &n)
{
    if (n.setButton)
        m_pUpgradeBtn->LoadImagePath(svgPath(n.buttonOn ? "home/Header/Upgrade_on" : "home/Header/Upgrade"), QString(), 4, 2);
    if (!n.show)
        return;
    auto *content = new KvDeviceUpdateWidget(n.ftp);
    if (n.labels)
        content->SetLabel(n.model, n.oldVersion, n.newVersion, n.message);
    else
        content->SetInfo(n.info);
    Dialog_Base dialog(content, LoadStringFromID(kNoticeTitleText), this, true, 0);
    // Runs until the dialog is closed; -1 is treated as declining. The device is looked up
    // afterwards, not carried over from before the wait.
    if (kvwidgets::runDialog(&dialog) == -1 && n.markOnDecline) {
        if (DeviceIteminfo *device = directLoginDevice())
            device->upgradeHelper().setCheckStatus(true);
        m_pUpgradeBtn->LoadImagePath(svgPath("home/Header/Upgrade_on"), QString(), 4, 2);
    }
}

void TitleBar::recvUpdateInfo(const QJsonObject &info, bool bpopup)
{
    DeviceIteminfo *device = directLoginDevice();
    if (!device)
        return;
    device->stopDelayTimedown();
    const KvAppSettings &ed = editions();
    const QString language = KvAppSettings::instance() ? KvAppSettings::instance()->languageCode : QString();
    kvshell::UpgradeRecord record = recordOf(device->upgradeHelper());
    const kvshell::UpgradeNotice notice = kvshell::httpUpgradeNotice(
        info, bpopup, record, ed.isMirad || ed.isTolva, ed.isTolva, language, [](int id) { return LoadStringFromID(id); });
    // Stored before the notice is shown. Declining the dialog sets the check status directly in
    // the helper, and storing this record afterwards would overwrite it with the older value.
    store(device->upgradeHelper(), record);
    applyUpgradeNotice(notice);
}

// Follows the same path as recvUpdateInfo, but this answer carries no popup flag and its rules
// take no language. Here too the record is stored before the dialog opens.
void TitleBar::recvFtpUpdateInfo(const QJsonObject &info)
{
    DeviceIteminfo *device = directLoginDevice();
    if (!device)
        return;
    device->stopDelayTimedown();
    const KvAppSettings &ed = editions();
    kvshell::UpgradeRecord record = recordOf(device->upgradeHelper());
    const kvshell::UpgradeNotice notice =
        kvshell::ftpUpgradeNotice(info, record, ed.isMirad || ed.isTolva, [](int id) { return LoadStringFromID(id); });
    store(device->upgradeHelper(), record);
    applyUpgradeNotice(notice);
}
