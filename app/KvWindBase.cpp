/*
 * Implements the frame window that stacks pages under a title bar, for the main window and the sub
 * windows alike. Each tab's data holds the address of its page, so tabs and pages are matched by
 * pointer and their indexes may differ. A closed tab runs through removeTab, widgetRemoved and
 * tabClosed to discardPage. A dragged tab leaves through dragWidget, which publishes the address
 * of m_dragData; the target's dragInWindow takes the page by clearing the record's widget, and an
 * untaken page gets a sub window. The main window pointer, the page list and the index names are
 * static and shared by all windows.
 */
#include "KvWindBase.h"

#include "KvRemoteConfig.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentmanagement.h"
#include "KvFaceConfig.h"
#include "KvShellServices.h"
#include "KvShellWidgets.h"
#include "KvImageButtons.h"
#include "KvPreview.h"
#include "KvScreenWindow.h"
#include "KvStatusBar.h"
#include "KvTab.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "TitleBar.h"
#include "previewTalkWidget.h"
#include "kvAIScene.h"
#include "kvAISceneAttendance.h"
#include "Widget_Device_Online.h"
#include "Widget_Playback.h"
#include "widget_device_table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDataStream>
#include <QDebug>
#include <QDesktopWidget>
#include <QDrag>
#include <QLabel>
#include <QResizeEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

// May be null while sub windows still live, so code here tests it before use.
KvWindBase *KvWindBase::s_mainwindow = nullptr;
Dialog_Alarm *KvWindBase::Alarmdialog = nullptr;
// Shared by all windows. A page must leave this list before it dies, which discardPage and the
// destructor see to.
QList<QWidget *> KvWindBase::m_pPages;
// The index names for live tabs, with a mark on those in use; filled once by the first window.
QVector<KvWindBase::WndIndexEntry> KvWindBase::s_preWnds;

namespace {
constexpr int kMessageMs = 3000;
constexpr int kMinWidth = 1280;
constexpr int kMinHeight = 800;
constexpr int kDragPixmapHeight = 400;
constexpr int kScreenInset = 3;
// Heights of the docked alarm band, used by placeAlarmDockBand.
constexpr int kAlarmBandCollapsed = 30;
constexpr int kAlarmBandOpen = 230;
enum TextId {
    kAlarmText = 4,
    kPromptTitleText = 45,
    kLiveLimitText = 292,
    kMainCloseText = 203,
    kCloseTitleText = 107,
    kSearchRunningText = 1717,
    kSmartSearchDragText = 1262,
    kSearchRunningDragText = 2415,
    kBatchUpgradeRunningText = 2395,
};

// Every live window's drag record, so that a drop can check the payload
// names one of them before reading it.
QSet<const KvTabDragData *> &dragRecords()
{
    // A static inside the function is built at the first call, so the set exists before the first
    // window puts its record in.
    static QSet<const KvTabDragData *> records;
    return records;
}

// Gives a default settings object when there is no instance, so callers need no null check.
const KvAppSettings &editions()
{
    static KvAppSettings none;
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? *s : none;
}

// The address is stored as void pointer, so dataPage must cast back to exactly QWidget. An empty
// variant comes back as null, which callers use to detect an index without a page.
QVariant pageData(QWidget *page) { return QVariant::fromValue(static_cast<void *>(page)); }

QWidget *dataPage(const QVariant &v) { return static_cast<QWidget *>(v.value<void *>()); }

KvPreview *livePage(QWidget *page)
{
    // Both the object name and the class must match; a page that only carries the name gives null.
    return page->objectName() == QLatin1String("Mainview") ? qobject_cast<KvPreview *>(page) : nullptr;
}

Widget_Playback *playbackPage(QWidget *page)
{
    return page->objectName() == QLatin1String("Remote_PlayBack") ? qobject_cast<Widget_Playback *>(page) : nullptr;
}

// The online-device page of a device management page, null for any other page.
Widget_Device_Online *onlineDevicesOf(QWidget *page)
{
    auto *devices = page->objectName() == QLatin1String("Device_Management")
                        ? qobject_cast<KvEquipmentmanagement *>(page)
                        : nullptr;
    return devices ? qobject_cast<Widget_Device_Online *>(devices->onlineDevices()) : nullptr;
}

// A remote playback page in smart search moves to no other window: its
// floating selector belongs to the window it was opened in.
bool smartSearchRefused(QWidget *page)
{
    Widget_Playback *playback = playbackPage(page);
    if (!playback || !playback->isSmartSearch())
        return false;
    KvShellServices::message(LoadStringFromID(kSmartSearchDragText), kMessageMs);
    return true;
}

QString alarmIcon(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg")); }
// Forgets a closed page: the main view goes through close() (and is deleted
// on close), every other page is deleted later.
bool runsBatchUpgrade(QWidget *page)
{
    // A null page is accepted here and counts as not upgrading, unlike in the helpers above, which
    // read the page at once.
    auto *devices = page && page->objectName() == QLatin1String("Device_Management")
                        ? qobject_cast<KvEquipmentmanagement *>(page)
                        : nullptr;
    return devices && devices->deviceTable() && devices->deviceTable()->isUpgrading();
}

void discardPage(QList<QWidget *> &pages, QWidget *page)
{
    // The page leaves the shared list first, so nothing finds it there while it is going away.
    // Dropping the parent keeps the window's destructor from deleting it a second time, and
    // deleteLater waits for the event loop, so a handler of the page that is still running can
    // finish.
    pages.removeAll(page);
    page->setParent(nullptr);
    if (page->objectName() == QLatin1String("Mainview")) {
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->close();
    } else {
        page->deleteLater();
    }
}
} // namespace

// The steps depend on each other: the layout arranges the widgets, the connections need them to
// exist, and SetStyle reads the title bar's height. The drag record is registered from the start,
// because dragRecordFromMime rejects an address that is not in the set.
KvWindBase::KvWindBase(QWidget *parent, bool isSubWindow) : QFrame(parent), m_bSubWindow(isSubWindow)
{
    dragRecords().insert(&m_dragData);
    KvWindBase::CreateWidget();
    KvWindBase::CreateLayout();
    KvWindBase::CreateConnection();
    KvWindBase::SetStyle();
    KvWindBase::InitWindows();
}

KvWindBase::~KvWindBase()
{
    // From here on a drag payload that still names this window is refused, since its record dies
    // with it.
    dragRecords().remove(&m_dragData);
    // Pages die with their window; the list must not keep their addresses.
    for (auto it = m_pPages.begin(); it != m_pPages.end();)
        it = isAncestorOf(*it) ? m_pPages.erase(it) : it + 1;
    // A dying main window clears the shared pointer; a dying sub window takes itself out of the
    // main window's list so that loops over the windows do not meet a dead one.
    if (s_mainwindow == this)
        s_mainwindow = nullptr;
    else if (s_mainwindow)
        s_mainwindow->m_subWindows.removeAll(this);
}

// The payload is the raw bytes of a pointer, so it has a meaning only inside this process. It must
// have exactly the size of a pointer, and the address is looked up among the live records before
// anything reads through it. Foreign data, a wrong size or the record of a window that is gone
// gives null.
KvTabDragData *KvWindBase::dragRecordFromMime(const QMimeData *data)
{
    if (!data)
        return nullptr;
    const QByteArray payload = data->data(QLatin1String(TitleBar::kDragMimeType));
    if (payload.size() != int(sizeof(KvTabDragData *)))
        return nullptr;
    KvTabDragData *record = nullptr;
    QDataStream in(payload);
    in.readRawData(reinterpret_cast<char *>(&record), sizeof(record));
    return dragRecords().contains(record) ? record : nullptr;
}

void KvWindBase::CreateWidget()
{
    // The top stack shows either the title bar or the lock widget, and isLocked() tells the state
    // from which one is current.
    m_pTopStack = new QStackedWidget(this);
    m_pTitleBar = new TitleBar(this);
    m_pLockWidget = new Widget_Account_Lock(this);
    m_pTopStack->addWidget(m_pTitleBar);
    m_pTopStack->addWidget(m_pLockWidget);
    m_pTopStack->setCurrentWidget(m_pTitleBar);
    m_pPageStack = new QStackedWidget(this);
}

void KvWindBase::CreateLayout()
{
    // Made without a parent: the scroll area takes it over in setWidget, and the main layout in
    // turn gives the scroll area to this window.
    m_pCentralFrame = new QFrame;
    auto *central = new QVBoxLayout(m_pCentralFrame);
    central->addWidget(m_pTopStack);
    central->addSpacing(2);
    if (editions().isZandor) {
        auto *line = new QLabel;
        line->setStyleSheet(QStringLiteral("QLabel{background-color: #0099B0;max-height: 2px;border:none;}"));
        central->addWidget(line);
    }
    central->addWidget(m_pPageStack);
    central->setSpacing(0);
    central->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KvScrollArea;
    scroll->setWidget(m_pCentralFrame);
    // Only a sub window may scroll vertically; the main window has its bar switched off.
    scroll->setVerticalScrollBarPolicy(m_bSubWindow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral(".KvScrollArea { border: none; }"));
    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setContentsMargins(1, 1, 1, 1);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->addWidget(scroll, 1);
}

void KvWindBase::CreateConnection()
{
    connect(m_pTitleBar, &TitleBar::minRequest, this, &KvWindBase::minWindBase);
    connect(m_pTitleBar, &TitleBar::closeRequest, this, &KvWindBase::closeWindBase);
    connect(m_pTitleBar, &TitleBar::showMinRequest, this, &KvWindBase::showMinResponse);
    connect(m_pTitleBar, &TitleBar::showMaxRequest, this, &KvWindBase::showMaxResponse);
    connect(m_pTitleBar, &TitleBar::show1024768, this, &KvWindBase::show1024768Response);
    connect(m_pTitleBar, &TitleBar::show1280800, this, &KvWindBase::show1280800Response);
    connect(m_pTitleBar, &TitleBar::show19201080, this, &KvWindBase::show19201280Response);
    connect(m_pTitleBar, &TitleBar::moveWindowRequest, this, &KvWindBase::MoveWindow);
    connect(m_pLockWidget, &Widget_Account_Lock::moveWindowRequest, this, &KvWindBase::MoveWindow);
    connect(m_pTitleBar, &TitleBar::currentChanged, this, &KvWindBase::setWidget);
    // The one-argument overload releases the page, so a close request ends in tabClosed.
    connect(m_pTitleBar, &TitleBar::tabCloseRequested, this, qOverload<int>(&KvWindBase::removeTab));
    // Queued, because dragWidget removes the tab and runs the drag's own event loop; it must start
    // after the code that emitted the signal has returned.
    connect(m_pTitleBar, &TitleBar::tabLeave, this, &KvWindBase::dragWidget, Qt::QueuedConnection);
    connect(m_pTitleBar, &TitleBar::dragIn, this, &KvWindBase::dragInWindow);
    connect(m_pTitleBar, &TitleBar::lockApp, this, &KvWindBase::LockResponseBase);
    connect(m_pLockWidget, &Widget_Account_Lock::UnlockApp, this, &KvWindBase::UnlockResponseBase);
    // A direct call within the thread: tabClosed has dealt with the page before the emitting
    // function goes on.
    connect(this, &KvWindBase::widgetRemoved, this, &KvWindBase::tabClosed);
    connect(KvShellServices::instance(), &KvShellServices::curUserChangeSingal, this, &KvWindBase::CheckCuruserRights);
    connect(this, &KvWindBase::maxWindowRequest, this, &KvWindBase::maxWindowRespone);
    // The hot key switches the button and then emits the title bar's own signal, so it takes the
    // same path to showMaxResponse as a request from the title bar. An already maximised window
    // ignores it.
    connect(this, &KvWindBase::MAXWindowHotKeyReq, this, [this] {
        if (!m_pTitleBar->isMaximized()) {
            m_pTitleBar->showMinBtn();
            emit m_pTitleBar->showMaxRequest();
        }
    });
    connect(m_pTitleBar, &TitleBar::SendUpgradePopSig, this, &KvWindBase::checkFirmware);
}

void KvWindBase::checkFirmware()
{
    // A notice runs its own event loop: a second request meanwhile is dropped.
    static bool s_checking = false;
    // Only the main window checks, so a request from a sub window's title bar does nothing.
    if (s_mainwindow != this || s_checking)
        return;
    s_checking = true;
    QList<DeviceIteminfo *> devices;
    // A login straight to a device has at most that one device to check; otherwise the whole
    // device model is asked.
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin())
            devices << device;
    } else if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel()) {
        devices = model->devices();
    }
    // The notice's event loop may delete devices that are still waiting their turn. The QPointer
    // copies are made before the first check and turn null when that happens, so the loop skips
    // them.
    for (const QPointer<DeviceIteminfo> device : QList<QPointer<DeviceIteminfo>>(devices.begin(), devices.end()))
        if (device && device->isOnlineDev())
            device->ishasUpgrade(true);
    s_checking = false;
}

void KvWindBase::SetStyle()
{
    m_subWindows.clear();
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("BaseWindow"));
    setWindowIcon(ResFun::GetWindowIcon(QStringLiteral("app.png")));
    // 1280 x 800, less where the screen's free area and the frame leave less.
    kvwidgets::boundMinimumToScreen(this, QSize(kMinWidth, kMinHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTitleBar->loadBkPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/TitleBar_bk"), true,
                                                         QStringLiteral("png")),
                              QString(), QString());
    // The lock widget and the stack take the title bar's height, so that locking does not shift
    // the pages below.
    m_pLockWidget->setFixedHeight(m_pTitleBar->height());
    m_pTopStack->setFixedHeight(m_pTitleBar->height());
    m_pTitleBar->SetTitlePixmap(ResFun::GetImageFromFile(QStringLiteral("app_name.png")));
}

void KvWindBase::InitWindows()
{
    // Filled only when empty: a later window must not reset the marks of names already in use.
    if (s_preWnds.isEmpty())
        for (const char *name : {"1", "2", "3", "4"})
            s_preWnds.append({QLatin1String(name), false});
}

// Hands out the first free name and marks it. With "1" and "3" in use it gives "2"; with all four
// in use it gives an empty string. The tab's destructor frees the name again through
// clearWndIndexName.
QString KvWindBase::getWndIndexName()
{
    for (WndIndexEntry &e : s_preWnds) {
        if (!e.used) {
            e.used = true;
            return e.name;
        }
    }
    return QString();
}

void KvWindBase::clearWndIndexName(const QString &name)
{
    for (WndIndexEntry &e : s_preWnds)
        if (e.name == name)
            e.used = false;
}

void KvWindBase::addTab(QWidget *page, const QString &text) { insertTab(0, page, QString(), QString(), text, true); }

void KvWindBase::addTab(QWidget *page, const QString &icon, const QString &iconHover, const QString &text)
{
    insertTab(0, page, icon, iconHover, text, true);
}

// Puts a page and its tab into this window, unless a page of the same name is already open in some
// window. In that case the existing one is brought to the front and the method returns without
// taking the new page, which stays the caller's; dragInWindow checks for this with indexOf. Live
// pages may exist several times, up to kMaxLivePages when limitCheck is set, and pages without a
// name are not compared. Moves of an existing page pass limitCheck as false, since they add no
// live page.
void KvWindBase::insertTab(int index, QWidget *page, const QString &icon, const QString &iconHover,
                           const QString &text, bool limitCheck)
{
    bool addFlag = false;
    QString indexName;
    if (s_mainwindow) {
        const bool live = page->objectName() == QLatin1String("Mainview") && Model_ServiceLocator::kv_nLoginType == 0;
        int liveCount = 0;
        // A copy of the list, so that adding the main window does not alter m_subWindows.
        QList<KvWindBase *> windows = s_mainwindow->m_subWindows;
        windows.append(s_mainwindow);
        for (KvWindBase *w : windows) {
            for (int i = 0; i < w->m_pPageStack->count(); ++i) {
                QWidget *other = w->m_pPageStack->widget(i);
                // The page itself is skipped, so a page already in a stack does not count as its
                // own duplicate.
                if (other == page || other->objectName() != page->objectName() || page->objectName().isEmpty())
                    continue;
                if (!live) {
                    w->raise();
                    w->m_pTitleBar->setCurrentByData(pageData(other));
                    w->m_pPageStack->setCurrentWidget(other);
                    return;
                }
                ++liveCount;
            }
        }
        if (limitCheck && live && liveCount >= kMaxLivePages) {
            KvShellServices::message(LoadStringFromID(kLiveLimitText), kMessageMs);
            return;
        }
        if (live) {
            // Taken after the refusals above, so a refused page does not use up a name.
            indexName = getWndIndexName();
            addFlag = true;
        }
    }
    // The page goes into the stack before its tab is made: a tab that becomes current runs
    // setWidget, which looks for the page among the stack's widgets.
    m_pPageStack->addWidget(page);
    QVariant data = pageData(page);
    m_pTitleBar->insertTab(index, icon, iconHover, text, data, addFlag, indexName);
    // The tab bar's current tab decides the page shown. Making the new tab
    // current runs the event loop (setWidget), where a press on another tab
    // made while a slow page was being built is handled: that tab wins, and
    // the page stack must not be turned back to the new page under it.
    QWidget *shown = dataPage(m_pTitleBar->getData(m_pTitleBar->currentIndex()));
    m_pPageStack->setCurrentWidget(shown && m_pPageStack->indexOf(shown) >= 0 ? shown : page);
}

// Switches pages in a fixed order: the page being left has its sound and then its preview stopped,
// the target is brought up, pending events run, and the page now on screen gets its preview and
// then its sound. If the tab of the current page is chosen again, that page is stopped and started
// once more.
void KvWindBase::setWidget(int index)
{
    if (index < 0)
        return;
    QWidget *previous = m_pPageStack->currentWidget();
    if (previous) {
        openOrCloseSound(previous, true);
        openOrClosePreview(previous, true);
    }
    QWidget *target = dataPage(m_pTitleBar->getData(index));
    for (int i = 0; i < m_pPageStack->count(); ++i) {
        QWidget *page = m_pPageStack->widget(i);
        // The AI scene pages show their names and counter bars only while
        // they are the page on screen, in whichever window holds them.
        if (page->objectName() == QLatin1String("AI_Scene")) {
            if (auto *scene = qobject_cast<kvAIScene *>(page))
                scene->setDisplaybar(page == target);
        } else if (page->objectName() == QLatin1String("Face_Attendance")) {
            if (auto *attendance = qobject_cast<kvAISceneAttendance *>(page))
                attendance->setDisplaybar(page == target);
        }
        if (page == target) {
            m_pPageStack->setCurrentIndex(i);
            selPage(target, i);
        }
    }
    // Smart search video plays only while its remote playback page is shown.
    const bool toPlayback = target && target->objectName() == QLatin1String("Remote_PlayBack");
    for (int i = 0; !toPlayback && i < m_pPageStack->count(); ++i)
        if (m_pPageStack->widget(i)->objectName() == QLatin1String("Remote_PlayBack"))
            playbackStateChanged(m_pPageStack->widget(i));
    QCoreApplication::processEvents();
    // The events just handled may have switched to another page, so the current page is read again
    // instead of using target.
    if (QWidget *now = m_pPageStack->currentWidget()) {
        openOrClosePreview(now, false);
        openOrCloseSound(now, false);
    }
}

// setWidget calls this twice for a switch, with leaving true for the page left and false for the
// page shown. The steps are independent, and a page that fits none of them is left alone.
void KvWindBase::openOrClosePreview(QWidget *page, bool leaving)
{
    if (page->objectName() == QLatin1String("Mainview"))
        if (auto *live = qobject_cast<KvPreview *>(page))
            live->openOrClosePreviewForPageChange(leaving);
    // The device web page stops its live picture when the operator leaves it
    // and starts it again when the page is shown once more.
    KvRemoteConfig::switchRemoteSettingStream(page, leaving);
    // A page whose videos play only while it is shown (the e-map monitor)
    // offers setVideoVisible: it holds them when left and shows them again
    // when it becomes the current page.
    if (page->metaObject()->indexOfMethod("setVideoVisible(bool)") >= 0)
        QMetaObject::invokeMethod(page, "setVideoVisible", Qt::DirectConnection, Q_ARG(bool, !leaving));
}

void KvWindBase::removeTab(int index) { removeTab(index, true); }

// Asks the page first, then takes it out of the stack and the title bar, and reports it last.
// QStackedWidget::removeWidget does not delete the page, so it is still valid when widgetRemoved
// hands it to tabClosed. Without a page, with a refusal or with a page that is not in the stack,
// nothing changes.
void KvWindBase::removeTab(int index, bool release)
{
    QWidget *page = dataPage(m_pTitleBar->getData(index));
    if (!page || refusesToClose(page))
        return;
    const int position = m_pPageStack->indexOf(page);
    if (position < 0)
        return;
    m_pPageStack->removeWidget(page);
    m_pTitleBar->removeTab(index, false);
    if (release)
        emit widgetRemoved(page);
}

// The counterpart of removeTab for a page that moves to another window. A running search holds the
// page back, but a batch upgrade does not, because the page lives on. The result tells dragWidget
// whether the drag may start; it passes release as false, since tabClosed would destroy the page
// being moved.
bool KvWindBase::removeDragTab(int index, bool release)
{
    QWidget *page = dataPage(m_pTitleBar->getData(index));
    if (!page)
        return false;
    // A device search in progress keeps the device page where it is.
    if (auto *online = onlineDevicesOf(page)) {
        if (!online->canBeCloseOrNot()) {
            KvShellServices::message(LoadStringFromID(kSearchRunningDragText), kMessageMs);
            return false;
        }
    }
    if (m_pPageStack->indexOf(page) < 0)
        return false;
    m_pPageStack->removeWidget(page);
    m_pTitleBar->removeTab(index, true);
    if (release)
        emit widgetRemoved(page);
    return true;
}

// Lays the alarm dock over the bottom of the window, outside any layout, which is why it sets the
// geometry itself and raises the dock. In a window 800 high the collapsed band starts at 769 and
// is 30 high, while the open one starts at 570 and is 230 high. A dock without the expected status
// bar counts as collapsed.
void KvWindBase::placeAlarmDockBand(QWidget *dock)
{
    auto *alarm = qobject_cast<KvDockWidget *>(dock);
    auto *bar = alarm ? qobject_cast<Widget_StatusBar *>(alarm->titleBarWidget()) : nullptr;
    dock->setParent(this);
    const bool collapsed = !bar || bar->isHide();
    if (bar) {
        bar->setButtonVisiable(true);
        bar->m_bTab = false;
    }
    const int h = collapsed ? kAlarmBandCollapsed : kAlarmBandOpen;
    const int y = collapsed ? height() - 31 : height() - kAlarmBandOpen;
    dock->setGeometry(0, y, width(), h);
    if (alarm && alarm->widget())
        alarm->widget()->setVisible(!collapsed);
    dock->show();
    dock->raise();
    emit moveAlarmBar();
}

// Finishes what removeTab began, when the page is already out of the stack and the title bar. The
// alarm page is not destroyed but docked at the bottom, so it returns before the discarding.
void KvWindBase::tabClosed(QWidget *page)
{
    if (page->objectName() == QLatin1String("alarm")) {
        placeAlarmDockBand(page);
        return;
    }
    if (page->objectName() == QLatin1String("Remote_PlayBack"))
        if (auto *playback = qobject_cast<Widget_Playback *>(page))
            playback->stopAllPlayBack(true);
    // The face configuration page keeps its edits when its tab closes, in
    // whichever window it was.
    if (page->objectName() == QLatin1String("Face_Config"))
        if (auto *face = qobject_cast<KvFaceConfig *>(page))
            face->savedata();
    // Playback is stopped and edits are saved before this line, because the page is on its way to
    // deletion afterwards.
    discardPage(m_pPages, page);
    // A sub window lives only as long as it has tabs. It leaves the main window's list before
    // close(), which leads to its deletion.
    if (m_bSubWindow && m_pTitleBar->count() == 0) {
        if (s_mainwindow)
            s_mainwindow->m_subWindows.removeAll(this);
        close();
    }
}

// True means that the page stays, and the operator has been told why. A batch upgrade is explained
// in a dialog, a running device search in a message of 3000 ms.
bool KvWindBase::refusesToClose(QWidget *page)
{
    if (runsBatchUpgrade(page)) {
        kvshell::confirm(LoadStringFromID(kBatchUpgradeRunningText), LoadStringFromID(kPromptTitleText), true, this);
        return true;
    }
    Widget_Device_Online *online = onlineDevicesOf(page);
    if (online && !online->canBeCloseOrNot()) {
        KvShellServices::message(LoadStringFromID(kSearchRunningText), kMessageMs);
        return true;
    }
    return false;
}

// Goes through the title bar's signal and so through removeTab, which means that the page may
// still refuse.
void KvWindBase::closePage(QWidget *page)
{
    for (int i = 0; i < m_pTitleBar->count(); ++i)
        if (dataPage(m_pTitleBar->getData(i)) == page)
            emit m_pTitleBar->tabCloseRequested(i);
}

void KvWindBase::removeAllTab()
{
    // One close request per tab at most: a page that refuses to close keeps
    // its tab instead of making this loop for ever.
    for (int attempts = m_pTitleBar->count(); attempts > 0 && m_pTitleBar->count() > 1; --attempts)
        emit m_pTitleBar->tabCloseRequested(1);
    // Iterates over a copy, because a sub window that loses its last tab removes itself from
    // m_subWindows during the loop.
    const QList<KvWindBase *> subs = m_subWindows;
    for (KvWindBase *w : subs)
        w->removeAllSubTab();
}

void KvWindBase::removeAllSubTab()
{
    for (int attempts = m_pTitleBar->count(); attempts > 0 && m_pTitleBar->count() > 0; --attempts)
        emit m_pTitleBar->tabCloseRequested(0);
}

QWidget *KvWindBase::getCurrentWidget() const { return m_pPageStack->currentWidget(); }

// Appends in stack order and does not clear the list, so results of several windows can be
// gathered in one.
void KvWindBase::getAllWidgets(QList<QWidget *> &out) const
{
    for (int i = 0; i < m_pPageStack->count(); ++i)
        out.append(m_pPageStack->widget(i));
}

QString KvWindBase::getWidgetText(QWidget *page) const
{
    if (!m_pTitleBar)
        return QString();
    QVariant data = pageData(page);
    return m_pTitleBar->getText(data);
}

// Counts the live pages of the sub windows and of this window, and adds this window only if the
// list does not hold it already. Without a main window, or with a login type other than 0, there
// is no limit and the answer is false.
bool KvWindBase::isBeyondPreViewNum() const
{
    if (!s_mainwindow || Model_ServiceLocator::kv_nLoginType != 0)
        return false;
    int count = 0;
    QList<KvWindBase *> windows = s_mainwindow->m_subWindows;
    if (!windows.contains(const_cast<KvWindBase *>(this)))
        windows.append(const_cast<KvWindBase *>(this));
    for (KvWindBase *w : windows)
        for (int i = 0; i < w->m_pPageStack->count(); ++i)
            if (w->m_pPageStack->widget(i)->objectName() == QLatin1String("Mainview"))
                ++count;
    return count >= kMaxLivePages;
}

void KvWindBase::SetWindowTitle(const QString &title, const QString &subTitle) { m_pTitleBar->setTitle(title, subTitle); }
void KvWindBase::SetTitlePixmap(const QString &path) { m_pTitleBar->SetTitlePixmap(path); }

// applyPreset wraps its setChecked calls in this, so that marking the matching size action does
// not emit that action's signals.
void KvWindBase::ShieldSig(bool block)
{
    for (int i = 0; i < 3; ++i)
        m_pTitleBar->sizeAction(i)->blockSignals(block);
}

bool KvWindBase::isLocked() const { return m_pTopStack->currentWidget() == m_pLockWidget; }

// ---- dragging pages ----------------------------------------------------------------

void KvWindBase::dragWidget(int index)
{
    // Icons and text are copied now, because the tab they come from is gone once removeDragTab has
    // run.
    m_dragData.icon = m_pTitleBar->getIconStr(index);
    m_dragData.text = m_pTitleBar->getText(index);
    m_dragData.iconHover = m_pTitleBar->getIcon_hoverStr(index);
    QWidget *page = dataPage(m_pTitleBar->getData(index));
    if (!page)
        return;
    if (auto *live = livePage(page))
        live->setWindStick(true);
    if (smartSearchRefused(page))
        return;
    if (page->objectName() == QLatin1String("alarm"))
        emit setAlarmEvent(true);
    // While this is set the page still waits for a new home; the target clears it when it takes
    // the page.
    m_dragData.widget = page;
    m_pTitleBar->setMimeType(QLatin1String(TitleBar::kDragMimeType));
    auto *drag = new QDrag(this);
    // The picture is taken while the page is still in its window.
    drag->setPixmap(page->grab().scaledToHeight(kDragPixmapHeight, Qt::FastTransformation));
    auto *mime = new MimeData;
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // What travels is the address of m_dragData, not its contents, so the target can clear the
        // widget in this very record.
        const KvTabDragData *record = &m_dragData;
        out.writeRawData(reinterpret_cast<const char *>(&record), sizeof(record));
    }
    mime->setData(QLatin1String(TitleBar::kDragMimeType), payload);
    drag->setMimeData(mime);
    qInfo() << "=== 111";
    // The drag has not started when the page refuses, so it is deleted by hand, and its mime data
    // with it.
    if (!removeDragTab(index, false)) {
        delete drag;
        return;
    }
    // An emptied sub window closes before the drag runs. WA_DeleteOnClose deletes it through
    // deleteLater, and the nested loop of exec() does not carry out such a deletion asked for
    // outside it, so m_dragData stays valid until this method is done.
    if (m_bSubWindow && m_pTitleBar->count() == 0) {
        if (s_mainwindow)
            s_mainwindow->m_subWindows.removeAll(this);
        close();
    }
    qInfo() << "=== 222";
    if (drag->exec(Qt::MoveAction) != Qt::IgnoreAction && !m_dragData.widget)
        return;
    // The record decides, not the drop action: a cleared widget means that some window has taken
    // the page.
    if (!m_dragData.widget)
        return;
    // Dropped outside every title bar, or refused by the target: the page
    // gets a window of its own.
    QWidget *dragged = m_dragData.widget;
    // Cleared before the new window is built, so that the record no longer offers the page while
    // insertTab runs events.
    m_dragData.widget = nullptr;
    KvWindBase *window = adoptInNewSubWindow(dragged, m_dragData.icon, m_dragData.iconHover, m_dragData.text);
    qInfo() << "----------------------: " << "remote";
    // The smart search's floating selector follows the page's new window.
    if (auto *playback = playbackPage(dragged)) {
        if (s_mainwindow)
            disconnect(s_mainwindow, &KvWindBase::windowBaseMove, playback, &Widget_Playback::windowBaseMoveRes);
        connect(window, &KvWindBase::windowBaseMove, playback, &Widget_Playback::windowBaseMoveRes,
                Qt::UniqueConnection);
    }
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    area.adjust(0, 0, -kScreenInset, -kScreenInset);
    // Only the window's top left corner is tested. On a free area of 1920 x 1040 at 0,0 the inset
    // leaves 1916 and 1036 as the last allowed positions, so a window at x 1919 moves to 1916.
    if (!area.contains(window->pos()))
        window->move(qMin(window->x(), area.right()), qMin(window->y(), area.bottom()));
    if (s_mainwindow && s_mainwindow->isVisible())
        window->show();
}

// Builds a sub window around one page and returns it unshown, so that the caller can place it
// first. The window has no parent; it owns itself through WA_DeleteOnClose, which setSubWindowFlag
// sets. The limit check is off because the page was open before.
KvWindBase *KvWindBase::adoptInNewSubWindow(QWidget *page, const QString &icon, const QString &iconHover,
                                            const QString &text)
{
    auto *window = new KvWindBase(nullptr, true);
    window->setSubWindowFlag();
    if (s_mainwindow)
        s_mainwindow->m_subWindows.append(window);
    page->setParent(window);
    window->insertTab(0, page, icon, iconHover, text, false);
    return window;
}

void KvWindBase::dragInWindow(int index, const QMimeData *data)
{
    // Null for foreign data; a record without a widget means that the page has been taken already.
    KvTabDragData *record = dragRecordFromMime(data);
    if (!record || !record->widget)
        return;
    QWidget *page = record->widget;
    if (auto *live = livePage(page)) {
        live->setWindStick(false);
        previewTalkWidget *talk = previewTalkWidget::GetInstance();
        if (talk->isVisible())
            talk->ConnectWindowMove(this);
    }
    // A page refused here stays in the record: the source window gives it
    // a window of its own when the drag ends.
    if (smartSearchRefused(page))
        return;
    if (auto *playback = playbackPage(page))
        connect(this, &KvWindBase::windowBaseMove, playback, &Widget_Playback::windowBaseMoveRes, Qt::UniqueConnection);
    // Posted rather than sent, so the page gets it when events next run and not in the middle of
    // this move. The event queue owns and deletes the event.
    if (page->objectName() == QLatin1String("Face_Attendance"))
        QCoreApplication::postEvent(page, new QResizeEvent(QSize(-1, -1), QSize(-1, -1)));
    if (page->objectName() == QLatin1String("alarm"))
        emit setAlarmEvent(false);
    record->widget = nullptr; // taken: the source must not give it a window
    page->setParent(this);
    insertTab(index, page, record->icon, record->iconHover, record->text, false);
    if (m_pPageStack->indexOf(page) < 0) {
        // The insertion refused the page; it must not be lost.
        adoptInNewSubWindow(page, record->icon, record->iconHover, record->text)->show();
    }
}

void KvWindBase::setSubWindowFlag()
{
    // At the mouse, moved as little as its frame needs to lie on the screen.
    kvwidgets::restoreFramedWindow(this, QRect(QCursor::pos(), QSize(kMinWidth, kMinHeight)));
    // Remembered as the size and place that showMinResponse restores after maximising.
    m_normalRect = geometry();
    // The window is deleted after it closes, so the paths that close it first take it out of the
    // main window's list.
    setAttribute(Qt::WA_DeleteOnClose);
    // The title bar's own minimise, maximise and close buttons are hidden:
    // the platform's window frame gives them, so a sub window keeps it.
    setWindowFlags(Qt::Window);
    m_pTitleBar->fixFirstTab(false);
    m_pTitleBar->hideUserToolMenu();
    m_pLockWidget->ShowPicOnly();
    if (s_mainwindow && s_mainwindow != this) {
        // Locking or unlocking the main window does the same to this one. The unique connections
        // keep a repeated call from doubling the reaction.
        connect(s_mainwindow, &KvWindBase::mApplock, this, &KvWindBase::LockResponseBase, Qt::UniqueConnection);
        connect(s_mainwindow, &KvWindBase::mAppUnlock, this, &KvWindBase::UnlockResponseBase, Qt::UniqueConnection);
    }
}

// ---- closing, moving, sizes ------------------------------------------------------------

void KvWindBase::closeEvent(QCloseEvent *event)
{
    // m_closing joins two ways of closing. A close from the platform arrives here first, sets the
    // flag and cleans up through closeWindBase, which then does not call close() again. A close
    // from the title bar enters closeWindBase first, which sets the flag and calls close(), and
    // this test then skips a second clean-up.
    if (m_bSubWindow && !m_closing) {
        m_closing = true;
        closeWindBase();
    }
    QFrame::closeEvent(event);
}

// In the main window this only asks: the answer 0 emits closeWindowRequest, and the window stays
// open until something acts on that signal. A sub window clears out its pages and tabs, leaves the
// main window's list and closes.
void KvWindBase::closeWindBase()
{
    if (!m_bSubWindow) {
        // While devices take new firmware the only answer is to stay.
        bool upgrading = false;
        // Sub windows are searched too, because the device page may have been dragged into one of
        // them.
        QList<KvWindBase *> windows = m_subWindows;
        windows.prepend(this);
        for (KvWindBase *w : qAsConst(windows))
            for (int i = 0; w && i < w->m_pPageStack->count(); ++i)
                upgrading = upgrading || runsBatchUpgrade(w->m_pPageStack->widget(i));
        const int text = upgrading ? kBatchUpgradeRunningText : kMainCloseText;
        if (kvshell::confirm(LoadStringFromID(text), LoadStringFromID(kCloseTitleText), upgrading, this) == 0)
            emit closeWindowRequest();
        return;
    }
    while (m_pPageStack->count() > 0) {
        // Each round removes the first page, so the others move up and the loop ends when the
        // stack is empty.
        QWidget *page = m_pPageStack->widget(0);
        m_pPageStack->removeWidget(page);
        if (page->objectName() == QLatin1String("alarm") && s_mainwindow) {
            // The alarm page outlives the sub window: it goes back to the main window as the tab
            // after the current one, so with tab 2 current it is inserted at 3.
            page->setParent(s_mainwindow);
            s_mainwindow->insertTab(s_mainwindow->m_pTitleBar->currentIndex() + 1, page,
                                    alarmIcon("home/Header/AlarmTab"), alarmIcon("home/Header/AlarmTab_on"),
                                    LoadStringFromID(kAlarmText), false);
            emit s_mainwindow->RestoreClickedAlarm();
            continue;
        }
        discardPage(m_pPages, page);
    }
    // The pages are dealt with already, so the tabs are removed directly, without widgetRemoved.
    while (m_pTitleBar->count() > 0)
        m_pTitleBar->removeTab(0, false);
    if (s_mainwindow)
        s_mainwindow->m_subWindows.removeAll(this);
    if (!m_closing) {
        m_closing = true;
        close();
    }
}

// A maximised window does not move, but windowBaseMove is still emitted.
void KvWindBase::MoveWindow(QPoint delta)
{
    emit windowBaseMove();
    if (!m_pTitleBar->isMaximized())
        move(pos() + delta);
}

// Sets one of the fixed sizes and makes it the size to restore; a size that is already the normal
// one changes nothing.
void KvWindBase::applyPreset(const QSize &size, int actionIndex)
{
    if (m_normalRect.size() == size)
        return;
    const QRect a = QApplication::desktop()->availableGeometry(this);
    QPoint topLeft = a.topLeft();
    // Centred when the free area is larger than the window: 1280 x 800 on 1920 x 1040 is offset by
    // 320 and 120. 1900 x 1080 covers more than 1920 x 1040 and starts at the corner. The products
    // are 64-bit so that they cannot overflow.
    if (qint64(a.width()) * a.height() > qint64(size.width()) * size.height())
        topLeft += QPoint(qAbs(a.width() - size.width()) / 2, qAbs(a.height() - size.height()) / 2);
    m_normalRect = QRect(topLeft, size);
    m_bMaximized = false;
    // Placed as restoring is: the frame, with its close button, on the
    // screen, and the window no larger than the screen leaves room for.
    kvwidgets::restoreFramedWindow(this, m_normalRect);
    m_pTitleBar->showMaxBtn();
    ShieldSig(true);
    for (int i = 0; i < 3; ++i)
        m_pTitleBar->sizeAction(i)->setChecked(i == actionIndex);
    ShieldSig(false);
    emit windowBaseMove();
}

void KvWindBase::show1024768Response() { applyPreset(QSize(1024, 768), 0); }
void KvWindBase::show1280800Response() { applyPreset(QSize(1280, 800), 1); }

void KvWindBase::show19201280Response()
{
    // The size applied is 1900 x 1080, with the third action checked.
    applyPreset(QSize(1900, 1080), 2);
    emit show19201280Sig();
}

void KvWindBase::minWindBase() { showMinimized(); }

void KvWindBase::showMaxResponse()
{
    if (!m_bMaximized) {
        m_bMaximized = true;
        // Where no window manager answers the maximise request the window
        // takes the screen's free area itself.
        kvwidgets::fitFramedWindowToScreen(this);
        // Called after the fitting, so a window manager that does answer has the last word.
        showMaximized();
    }
}

// Marks the window as maximised and fits it to the screen without calling showMaximized();
// showMinResponse can then restore it like any other.
void KvWindBase::maxWindowRespone()
{
    m_bMaximized = true;
    // The platform's frame, with its close button, stays on the screen: the
    // client area is the available geometry less the frame's margins (none
    // without a window manager, or before the frame is known).
    kvwidgets::fitFramedWindowToScreen(this);
}

// Goes back to m_normalRect, and does nothing when the window is not maximised. The remembered
// place is kept if its top left corner lies in the free area of the present screen; otherwise the
// window is centred there.
void KvWindBase::showMinResponse()
{
    if (!m_bMaximized)
        return;
    m_bMaximized = false;
    const QRect a = QApplication::desktop()->availableGeometry(this);
    QRect normal = m_normalRect;
    if (!a.contains(m_normalRect.topLeft())) {
        // The room left over on that screen. For a free area of 1280 x 1024 at 1920,0 and a window
        // of 1280 x 800, fx is 0 and fy is 224, which gives 1920,112. A window larger than the
        // area by more than one pixel starts at the edge instead.
        const int fx = a.width() - m_normalRect.width();
        const int fy = a.height() - m_normalRect.height();
        normal = QRect(QPoint(fx >= -1 ? a.left() + fx / 2 : a.left(), fy >= -1 ? a.top() + fy / 2 : a.top()),
                       m_normalRect.size());
    }
    // The platform's frame, with its close button, stays on the screen.
    kvwidgets::restoreFramedWindow(this, normal);
}

// The signal goes out first, so connected sub windows lock together with the main window. The
// password field is cleared before the lock widget appears, and the current page is disabled, as
// it stays in view below.
void KvWindBase::LockResponseBase()
{
    emit mApplock();
    m_pLockWidget->ClearPwd();
    m_pTopStack->setCurrentWidget(m_pLockWidget);
    if (QWidget *page = m_pPageStack->currentWidget())
        page->setEnabled(false);
}

// Undoes LockResponseBase. Both act on the page current at that moment, so the page must not
// change while the window is locked, or the disabled one stays disabled.
void KvWindBase::UnlockResponseBase()
{
    emit mAppUnlock();
    m_pTopStack->setCurrentWidget(m_pTitleBar);
    if (QWidget *page = m_pPageStack->currentWidget())
        page->setEnabled(true);
}
