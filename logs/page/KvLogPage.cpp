#include "KvLogPage.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvBaseToolBox.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDateTimeEdit.h"
#include "KvEquipmentModel.h"
#include "KvLocalLogsModel.h"
#include "KvLog.h"
#include "KvLogDelegates.h"
#include "KvRemoteLogObj.h"
#include "KvTreeView.h"
#include "KvUser.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAccountTableModel.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kAllText = 14;
constexpr int kStartNotBeforeEndText = 473;
constexpr int kNoDeviceText = 474;
constexpr int kNoChannelText = 1115;
constexpr int kBadPageText = 192;
constexpr int kManyRowsText = 1211;
constexpr int kItemsText = 472;
constexpr int kToolBoxText = 1702;
constexpr int kLocalTab = 0;
constexpr int kRemoteTab = 1;
constexpr int kAlarmLog = 0;
constexpr int kOperationLog = 1;
constexpr int kSystemLog = 2;
constexpr int kFirstChannelSubType = 3;
constexpr int kGroupIconRole = 364;
constexpr int kWaitSeconds = KvLogPage::kWaitMs / 1000;

std::function<void(QWidget *)> &waitStart()
{
    static std::function<void(QWidget *)> hook = [](QWidget *page) {
        Model_ServiceLocator::getWaitingDialog()->startWaitForDialg(page, kWaitSeconds);
    };
    return hook;
}
std::function<void()> &waitStop()
{
    static std::function<void()> hook = [] { Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg(); };
    return hook;
}
std::function<void(const QString &, bool)> &messageSink()
{
    static std::function<void(const QString &, bool)> sink = [](const QString &text, bool path) {
        if (path)
            Msg()->setMsg(text, true, 3, false, 3000, true);
        else
            Msg()->setMsg(text, false, 0, false, 3000, true);
    };
    return sink;
}

QString png(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg"));
}

QLabel *label(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

template <class W> W *named(const char *name, QWidget *parent, int minW = 0, int minH = 0)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if (minW || minH)
        w->setMinimumSize(minW, minH);
    return w;
}

} // namespace

void KvLogPage::setWaitHooks(std::function<void(QWidget *)> start, std::function<void()> stop)
{
    waitStart() = std::move(start);
    waitStop() = std::move(stop);
}

void KvLogPage::setMessageSink(std::function<void(const QString &, bool)> sink)
{
    messageSink() = std::move(sink);
}

KvLogPage::KvLogPage(QWidget *parent)
    : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvLogPage"));
    resize(1455, 765);
    setLocale(QLocale(QLocale::English, QLocale::World));

    m_pLabStart = label("m_pLabStart", this);
    m_pDateStart = named<KvDateTimeEdit>("m_pDateStart", this, 180, 35);
    m_pLabMainType = label("m_pLabMainType", this);
    m_pComMainType = named<KvXPComboBox>("m_pComMainType", this, 300, 35);
    m_pLabChannelName = label("m_pLabChannelName", this);
    m_LineChannelName = named<kvBaseLineEdit>("m_LineChannelName", this, 200, 35);
    m_LineChannelName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pLabEnd = label("m_pLabEnd", this);
    m_pDateEnd = named<KvDateTimeEdit>("m_pDateEnd", this, 180, 35);
    m_pLabSubType = label("m_pLabSubType", this);
    m_pComSubType = named<KvXPComboBox>("m_pComSubType", this, 300, 35);
    m_pLabUser = label("m_pLabUser", this);
    m_pComUser = named<KvXPComboBox>("m_pComUser", this, 200, 35);
    m_pBtnSearch = named<QPushButton>("m_pBtnSearch", this, 80, 35);
    m_pBtnBackup = named<QPushButton>("m_pBtnBackup", this, 80, 35);
    m_pBtnImport = named<QPushButton>("m_pBtnImport", this, 80, 35);
    // The time fields show a whole "yyyy-MM-dd hh:mm:ss" in the page's font.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 48;
    for (KvDateTimeEdit *edit : {m_pDateStart, m_pDateEnd})
        edit->setMinimumWidth(qMax(edit->minimumWidth(), timeWidth));

    m_pTabWidget = named<QTabWidget>("m_pTabWidget", this);
    m_pTabWidget->setTabPosition(QTabWidget::West);
    m_pTabWidget->setElideMode(Qt::ElideNone);
    m_pTabWidget->setUsesScrollButtons(true);
    m_pTabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTabLocalLog = named<QWidget>("m_pTabLocalLog", nullptr);
    verticalLayout_4 = new QVBoxLayout(m_pTabLocalLog);
    verticalLayout_4->setSpacing(2);
    m_FilterEdit = named<kvBaseLineEdit>("m_FilterEdit", m_pTabLocalLog);
    m_FilterEdit->setMinimumHeight(35);
    m_pTreeGrp = named<KvTreeView>("m_pTreeGrp", m_pTabLocalLog);
    m_pTabRemoteLog = named<QWidget>("m_pTabRemoteLog", nullptr);
    verticalLayout_3 = new QVBoxLayout(m_pTabRemoteLog);
    verticalLayout_3->setSpacing(0);
    m_pListDev = named<QListWidget>("m_pListDev", m_pTabRemoteLog);
    m_pTabWidget->addTab(m_pTabLocalLog, QString());
    m_pTabWidget->addTab(m_pTabRemoteLog, QString());

    m_pTableLog = named<QTableView>("m_pTableLog", this);
    m_pLabItems = label("m_pLabItems", this);
    m_pBtnFrist = named<KvClientSvgPushBtn>("m_pBtnFrist", this);
    m_pBtnPrev = named<KvClientSvgPushBtn>("m_pBtnPrev", this);
    m_pEditPage = named<kvBaseLineEdit>("m_pEditPage", this);
    m_pEditPage->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_pEditPage->setMinimumHeight(25);
    m_pEditPage->setMaximumWidth(50);
    m_pLabPages = label("m_pLabPages", this);
    m_pBtnNext = named<KvClientSvgPushBtn>("m_pBtnNext", this);
    m_pBtnLast = named<KvClientSvgPushBtn>("m_pBtnLast", this);

    auto *grid = new QGridLayout;
    grid->addWidget(m_pLabStart, 0, 1, 1, 2);
    grid->addWidget(m_pDateStart, 0, 3);
    grid->addWidget(m_pLabMainType, 0, 4);
    grid->addWidget(m_pComMainType, 0, 5);
    grid->addWidget(m_pLabChannelName, 0, 8);
    grid->addWidget(m_LineChannelName, 0, 9);
    grid->addWidget(m_pLabEnd, 1, 1, 1, 2);
    grid->addWidget(m_pDateEnd, 1, 3);
    grid->addWidget(m_pLabSubType, 1, 4);
    grid->addWidget(m_pComSubType, 1, 5);
    grid->addWidget(m_pLabUser, 1, 8);
    grid->addWidget(m_pComUser, 1, 9);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pBtnSearch);
    buttons->addWidget(m_pBtnBackup);
    buttons->addWidget(m_pBtnImport);
    auto *row0 = new QHBoxLayout;
    row0->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row0->addLayout(grid);
    row0->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row0->addLayout(buttons);
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(5);
    row1->addWidget(m_pTabWidget);
    row1->addWidget(m_pTableLog, 4);
    auto *row2 = new QHBoxLayout;
    row2->setContentsMargins(-1, -1, -1, 3);
    row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget *w : {static_cast<QWidget *>(m_pLabItems), static_cast<QWidget *>(m_pBtnFrist),
                       static_cast<QWidget *>(m_pBtnPrev), static_cast<QWidget *>(m_pEditPage),
                       static_cast<QWidget *>(m_pLabPages), static_cast<QWidget *>(m_pBtnNext),
                       static_cast<QWidget *>(m_pBtnLast)})
        row2->addWidget(w);
    auto *page = new QGridLayout(this);
    page->setObjectName(QStringLiteral("gridLayout_2"));
    page->addLayout(row0, 0, 0);
    page->addLayout(row1, 1, 0);
    page->addLayout(row2, 2, 0);

    Init();
    CreateLayout();
    CreateConnect();
}

KvLogPage::~KvLogPage()
{
    if (m_treeModel)
        m_treeModel->clearChkForLogSearch();
}

void KvLogPage::Init()
{
    m_filterAction = new QAction(QIcon(png("preview/Zoom")), QString(), m_FilterEdit);
    m_FilterEdit->setPlaceholderText(LoadStringFromID(475));
    m_FilterEdit->setClearButtonEnabled(true);
    m_FilterEdit->addAction(m_filterAction, QLineEdit::TrailingPosition);
    m_channelNameAction = new QAction(QIcon(png("preview/Zoom")), QString(), m_LineChannelName);
    m_LineChannelName->setPlaceholderText(LoadStringFromID(475));
    m_LineChannelName->setClearButtonEnabled(true);
    m_LineChannelName->addAction(m_channelNameAction, QLineEdit::TrailingPosition);

    m_pLabChannelName->setText(LoadStringFromID(1718));
    m_pLabUser->setText(LoadStringFromID(752));
    m_pLabStart->setText(LoadStringFromID(753));
    m_pLabMainType->setText(LoadStringFromID(754));
    m_pLabEnd->setText(LoadStringFromID(755));
    m_pLabSubType->setText(LoadStringFromID(756));
    m_pBtnSearch->setText(LoadStringFromID(475));
    m_pBtnBackup->setText(LoadStringFromID(757));
    m_pBtnImport->setText(LoadStringFromID(758));
    m_pLabItems->setText(LoadStringFromID(kItemsText).arg(0));
    for (QPushButton *b : {m_pBtnSearch, m_pBtnBackup, m_pBtnImport})
        b->setObjectName(QStringLiteral("tablebtn"));

    m_pBtnFrist->LoadImagePath(png("faceID/first"), QString(), 4, 2);
    m_pBtnPrev->LoadImagePath(png("faceID/prev"), QString(), 4, 2);
    m_pBtnNext->LoadImagePath(png("faceID/next"), QString(), 4, 2);
    m_pBtnLast->LoadImagePath(png("faceID/last"), QString(), 4, 2);
    m_pBtnFrist->setToolTip(LoadStringFromID(2714));
    m_pBtnPrev->setToolTip(LoadStringFromID(958));
    m_pBtnNext->setToolTip(LoadStringFromID(959));
    m_pBtnLast->setToolTip(LoadStringFromID(2715));
    pageChange();
    m_pBtnImport->hide();

    m_pTabWidget->setIconSize(QSize(48, 48));
    m_pTabWidget->setTabToolTip(kLocalTab, LoadStringFromID(459));
    m_pTabWidget->setTabToolTip(kRemoteTab, LoadStringFromID(460));
    m_pTabWidget->setCurrentIndex(kLocalTab);
    m_pTabWidget->setTabIcon(kLocalTab, QIcon(png("Log/LocalLog_hover")));
    m_pTabWidget->setTabIcon(kRemoteTab, QIcon(png("Log/RemoteLog")));
    m_pTabWidget->tabBar()->setObjectName(QStringLiteral("LogTabBar"));

    SetMainTypeForIndex(kLocalTab);

    m_pComUser->addItem(LoadStringFromID(kAllText));
    if (kvAccountTableModel *users = Model_ServiceLocator::getUsers()) {
        for (const KvUser *user : users->users())
            m_pComUser->addItem(user->Name);
    }

    const QDate today = KvLog::now().date();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    m_pBtnBackup->setEnabled(false);

    m_model = new KvLocalLogsModel(this);
    m_pTableLog->verticalHeader()->hide();
    m_pTableLog->setModel(m_model);
    m_pTableLog->verticalHeader()->setDefaultSectionSize(60);
    m_pTableLog->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_pTableLog->setItemDelegate(new QLineDelegate(m_pTableLog));
    m_pTableLog->setShowGrid(false);
    m_pTableLog->horizontalHeader()->setStretchLastSection(true);
    m_pTableLog->setFocusPolicy(Qt::NoFocus);
    m_pTableLog->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableLog->setAlternatingRowColors(true);
    const int widths[] = {50, 130, 160, 200, 130, 130, 120};
    for (int i = 0; i < 7; ++i)
        m_pTableLog->setColumnWidth(i, widths[i]);

    m_pTreeGrp->header()->setStretchLastSection(true);
    m_pTreeGrp->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_treeModel = Model_ServiceLocator::getGroupModel();
    m_proxy = new kvTreeModelProxy(true, this);
    m_proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
    if (m_treeModel)
        m_proxy->setSourceModel(m_treeModel);
    m_proxy->setDynamicSortFilter(true);
    m_pTreeGrp->setItemDelegate(new KvLogSearchDelege(this));
    m_pTreeGrp->setModel(m_proxy);
    m_pTreeGrp->setProxyModel(m_proxy);
    m_pTreeGrp->setFocusPolicy(Qt::NoFocus);
    m_pTreeGrp->setIndentation(20);
    m_pTreeGrp->setHeaderHidden(true);
    m_pTreeGrp->setAnimated(true);
    m_pTreeGrp->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeGrp->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeGrp->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTreeGrp->setMouseTracking(true);
    m_pTreeGrp->resizeColumnToContents(0);

    m_pListDev->setIconSize(QSize(21, 21));
    InitRemoteLogDevList();

    m_remoteLog = new KvRemoteLogObj(this);
    m_waitTimer = new QTimer(this);
    if (m_remoteSubTypes.isEmpty()) {
        QStringList keys;
        QStringList texts;
        getRemoteSubType(0, keys, texts);
        for (int i = 0; i < keys.size(); ++i)
            m_remoteSubTypes.insert(keys.at(i), texts.at(i));
    }
    setControlPageBtn(false);
}

void KvLogPage::CreateLayout()
{
    verticalLayout_4->setContentsMargins(2, 5, 2, 2);
    m_localToolBox = new KvBaseToolBox(nullptr);
    auto *local = new QWidget;
    auto *localLayout = new QVBoxLayout(local);
    localLayout->setContentsMargins(1, 1, 1, 1);
    localLayout->setSpacing(1);
    localLayout->addWidget(m_FilterEdit);
    localLayout->addWidget(m_pTreeGrp);
    m_localToolBox->AddItem(LoadStringFromID(kToolBoxText), local);
    verticalLayout_4->addWidget(m_localToolBox);

    verticalLayout_3->setContentsMargins(2, 5, 2, 2);
    m_remoteToolBox = new KvBaseToolBox(nullptr);
    m_remoteToolBox->AddItem(LoadStringFromID(kToolBoxText), m_pListDev);
    verticalLayout_3->addWidget(m_remoteToolBox);
}

void KvLogPage::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &KvLogPage::searchBtnOnClicked);
    connect(m_pBtnBackup, &QPushButton::clicked, this, &KvLogPage::backupBtnOnClicked);
    connect(m_pBtnImport, &QPushButton::clicked, this, &KvLogPage::importBtnOnClicked);
    connect(m_pTreeGrp, &QTreeView::clicked, this, &KvLogPage::doTreeItemClicked);
    connect(m_pComMainType, QOverload<int>::of(&QComboBox::activated), this, &KvLogPage::logTypeCurrentIndexChangedRes);
    connect(m_pComSubType, QOverload<int>::of(&QComboBox::activated), this, &KvLogPage::subTypeCurrentIndexChangedRes);
    connect(m_pBtnFrist, &QPushButton::clicked, this, &KvLogPage::firstPage);
    connect(m_pBtnNext, &QPushButton::clicked, this, &KvLogPage::nextPage);
    connect(m_pBtnPrev, &QPushButton::clicked, this, &KvLogPage::prevPage);
    connect(m_pBtnLast, &QPushButton::clicked, this, &KvLogPage::lastPage);
    connect(m_pTabWidget, &QTabWidget::tabBarClicked, this, &KvLogPage::tabClicked);
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &KvEquipmentModel::delDevForVMSOpReq, this, [this](quint64 id) { InitDeleteLogDevList(id); });
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this] { m_devListRebuild.request(); });
    }
    connect(m_waitTimer, &QTimer::timeout, this, &KvLogPage::stopWaitForDialg);
    connect(m_filterAction, &QAction::triggered, this, &KvLogPage::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &KvLogPage::SearchFilter);
    connect(m_channelNameAction, &QAction::triggered, this, &KvLogPage::FilterLogBykey);
    connect(m_LineChannelName, &QLineEdit::textChanged, this, &KvLogPage::FilterLogBykey);
}

void KvLogPage::InitRemoteLogDevList(quint64)
{
    m_pListDev->clear();
    m_remoteDevices.clear();
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (!devices || !tree)
        return;
    for (DeviceIteminfo *device : devices->getSupportRemoteLogOPDev()) {
        if (!device || !device->isOnlineDev())
            continue;
        kvGroupData *group = tree->getGroupByGrpID(device->m_groupId);
        if (!group || group->isSwitchDevGroup())
            continue;
        auto *item = new QListWidgetItem(group->icon(kGroupIconRole), device->m_name, m_pListDev);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, 30));
        m_remoteDevices.insert(item, device);
    }
}

void KvLogPage::InitDeleteLogDevList(quint64 deviceId)
{
    for (auto it = m_remoteDevices.begin(); it != m_remoteDevices.end();) {
        if (it.value() && it.value()->deviceId() != deviceId) {
            ++it;
            continue;
        }
        QListWidgetItem *item = it.key();
        it = m_remoteDevices.erase(it);
        delete item;
    }
}

void KvLogPage::pageChange()
{
    m_pLabPages->setText(QStringLiteral("/%1").arg(m_pageCount ? m_pageCount : 1));
    if (m_pageCount < m_currentPage)
        m_currentPage = m_pageCount;
    m_pEditPage->setText(QString::number(m_currentPage));
    m_pBtnPrev->setEnabled(m_currentPage > 1);
    m_pBtnFrist->setEnabled(m_currentPage > 1);
    m_pBtnNext->setEnabled(m_currentPage < m_pageCount);
    m_pBtnLast->setEnabled(m_currentPage < m_pageCount);
}

void KvLogPage::notify(const QString &text, bool path)
{
    if (messageSink())
        messageSink()(text, path);
}

void KvLogPage::message(int textId)
{
    notify(LoadStringFromID(textId), false);
}

void KvLogPage::searchBtnOnClicked()
{
    const bool local = m_pTabWidget->currentIndex() == kLocalTab;
    m_model->updateHeaderData(m_pComMainType->currentIndex(), local);
    if (KvLog *log = KvLog::instance())
        log->LogSearchOperation();
    const bool started = local ? OnSearchLocalLog() : OnSearchRemoteLog();
    if (started)
        startWaitForDialg();
    setControlPageBtn(true);
}

bool KvLogPage::OnSearchLocalLog()
{
    KvUser *user = nullptr;
    if (m_pComUser->currentIndex() != 0) {
        const QList<KvUser *> users = Model_ServiceLocator::getUsers() ? Model_ServiceLocator::getUsers()->users()
                                                                       : QList<KvUser *>();
        for (KvUser *u : users) {
            if (u->Name == m_pComUser->currentText()) {
                user = u;
                break;
            }
        }
        if (!user && !users.isEmpty())
            return false;
    }
    const QDateTime start = m_pDateStart->getDateTime();
    const QDateTime end = m_pDateEnd->getDateTime();
    if (!(start < end)) {
        message(kStartNotBeforeEndText);
        return false;
    }
    QList<kvChannelData *> channels = m_treeModel ? m_treeModel->logSearchList() : QList<kvChannelData *>();
    const int mainType = m_pComMainType->currentIndex();
    const int subType = m_pComSubType->currentIndex();
    if (channels.isEmpty()
        && (mainType == kAlarmLog || (mainType == kOperationLog && subType >= kFirstChannelSubType))) {
        // Like every refusal, this leaves the last answer on show.
        message(kNoChannelText);
        return false;
    }
    KvLog::getLogs(user, channels, false, subType, start, end, mainType, this);
    return true;
}

bool KvLogPage::OnSearchRemoteLog()
{
    const QDateTime start = m_pDateStart->getDateTime();
    const QDateTime end = m_pDateEnd->getDateTime();
    if (!(start < end)) {
        message(kStartNotBeforeEndText);
        return false;
    }
    const int code = m_pComMainType->itemData(m_pComMainType->currentIndex(), Qt::UserRole).toInt();
    const int index = m_pComMainType->currentIndex();
    QListWidgetItem *item = m_pListDev->currentItem();
    if (!item) {
        message(kNoDeviceText);
        return false;
    }
    DeviceIteminfo *device = m_remoteDevices.value(item);
    if (!device)
        return false;
    return m_remoteLog->OnSearchLog(start, end, code, device, index);
}

QDateTime KvLogPage::getLogsDateTime(QString text)
{
    constexpr int kPeriodLength = 30;
    constexpr int kPeriodTailAt = 13;
    constexpr int kPeriodTailLength = 9;
    if (text.size() == kPeriodLength && text.startsWith(QLatin1Char('['))) {
        text.remove(kPeriodTailAt, kPeriodTailLength);
        text.remove(QLatin1Char('['));
        text.remove(QLatin1Char(']'));
    }
    // Device logs write month first: "03/04/2024" is the 4th of March.
    static const char *const kFormats[] = {"yyyy-MM-dd hh:mm:ss", "MM/dd/yyyy hh:mm:ss", "MM-dd-yyyy HH:mm:ss",
                                           "yyyy/MM/dd hh:mm:ss", "dd/MM/yyyy hh:mm:ss"};
    for (const char *format : kFormats) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return QDateTime();
}

void KvLogPage::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(CustomEventType::LogRows)) {
        QFrame::customEvent(event);
        return;
    }
    auto *logs = static_cast<QlogEvent *>(event);
    QList<KvLogBaseClass *> rows = logs->m_logs;
    m_currentPage = 1;
    if (!rows.isEmpty()) {
        const QDateTime first = getLogsDateTime(rows.first()->m_time);
        const QDateTime last = getLogsDateTime(rows.last()->m_time);
        if (last < first)
            std::reverse(rows.begin(), rows.end());
    }
    for (KvLogBaseClass *row : qAsConst(rows)) {
        const auto it = m_remoteSubTypes.constFind(row->m_content);
        if (it != m_remoteSubTypes.constEnd())
            row->m_content = *it;
        else
            qInfo() << "ContentStr:" << row->m_content;
    }
    m_model->setLogs(rows);
    FilterLogBykey();
    stopWaitForDialg();
}

void KvLogPage::FilterLogBykey()
{
    if (m_currentPage == 0)
        m_currentPage = 1;
    m_pageCount = m_model->onePageLogs(m_currentPage, m_LineChannelName->text(), true);
    m_pLabItems->setText(LoadStringFromID(kItemsText).arg(m_model->filtercount()));
    m_pBtnBackup->setEnabled(m_model->filtercount() > 0);
    pageChange();
}

void KvLogPage::showPage(int page)
{
    m_currentPage = page;
    m_model->onePageLogs(m_currentPage, QString(), false);
    pageChange();
    m_pTableLog->scrollToTop();
}

void KvLogPage::nextPage()
{
    if (m_currentPage < m_pageCount)
        showPage(m_currentPage + 1);
}

void KvLogPage::prevPage()
{
    if (m_currentPage <= 1)
        return;
    showPage(m_currentPage - 1);
}

void KvLogPage::firstPage() { showPage(1); }

void KvLogPage::lastPage() { showPage(m_pageCount); }

void KvLogPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bool ok = false;
        const int page = m_pEditPage->text().toInt(&ok);
        if (!ok || page <= 0 || page > m_pageCount) {
            message(kBadPageText);
            event->accept();
            return;
        }
        showPage(page);
    }
    event->ignore();
}

void KvLogPage::setControlPageBtn(bool show)
{
    if (show && m_pBtnFrist->isVisibleTo(this))
        return;
    for (QWidget *w : {static_cast<QWidget *>(m_pLabPages), static_cast<QWidget *>(m_pEditPage),
                       static_cast<QWidget *>(m_pBtnFrist), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast),
                       static_cast<QWidget *>(m_pLabItems)})
        w->setVisible(show);
}

void KvLogPage::tabClicked(int index)
{
    if (index != kLocalTab && index != kRemoteTab)
        return;
    const bool remote = index == kRemoteTab;
    m_pTabWidget->setTabIcon(kLocalTab, QIcon(png(remote ? "Log/LocalLog" : "Log/LocalLog_hover")));
    m_pTabWidget->setTabIcon(kRemoteTab, QIcon(png(remote ? "Log/RemoteLog_hover" : "Log/RemoteLog")));
    SetMainTypeForIndex(index);
    SetVisbleForIndex(index);
}

void KvLogPage::SetMainTypeForIndex(int tab)
{
    m_pComMainType->clear();
    m_pComSubType->clear();
    if (tab == kLocalTab) {
        for (int id : {461, 462, 463})
            m_pComMainType->addItem(LoadStringFromID(id));
        m_pComMainType->setCurrentIndex(kAlarmLog);
        for (const QString &text : KvLog::getLogSubTypeList(kAlarmLog))
            m_pComSubType->addItem(text, text);
        return;
    }
    const KvAppSettings *settings = KvAppSettings::instance();
    const int aiText = settings && settings->isTolva ? 2684 : 2558;
    const QList<QPair<int, int>> remote{{kAllText, 255}, {2552, 0}, {2553, 1}, {2551, 2},
                                        {2554, 3},       {2555, 4}, {2556, 5}, {aiText, 7}};
    for (const auto &r : remote)
        m_pComMainType->addItem(LoadStringFromID(r.first), r.second);
    m_pComMainType->setCurrentIndex(0);
}

void KvLogPage::SetVisbleForIndex(int tab)
{
    if (tab != kLocalTab && tab != kRemoteTab)
        return;
    const bool local = tab == kLocalTab;
    m_pLabUser->setVisible(local);
    m_pComUser->setVisible(local);
    m_pLabSubType->setVisible(local);
    m_pComSubType->setVisible(local);
    m_pLabChannelName->setVisible(true);
    m_LineChannelName->setVisible(true);
}

void KvLogPage::logTypeCurrentIndexChangedRes(int index)
{
    if (m_pTabWidget->currentIndex() != kLocalTab)
        return;
    if (index == kOperationLog || index == kSystemLog) {
        m_pTreeGrp->clearSelection();
        m_selectedGroup = nullptr;
        m_selectedChannel = nullptr;
    }
    const QSignalBlocker block(m_pComSubType);
    m_pComSubType->clear();
    for (const QString &text : KvLog::getLogSubTypeList(index))
        m_pComSubType->addItem(text, text);
}

void KvLogPage::subTypeCurrentIndexChangedRes(int index)
{
    static const QList<int> kClientWide{0, 1, 10, 11, 12};
    if (m_pComMainType->currentIndex() != kOperationLog || !kClientWide.contains(index))
        return;
    m_pTreeGrp->clearSelection();
    m_selectedGroup = nullptr;
    m_selectedChannel = nullptr;
    if (m_treeModel)
        m_treeModel->clearChkForLogSearch();
}

void KvLogPage::doTreeItemClicked(const QModelIndex &index)
{
    if (!m_treeModel || !m_proxy)
        return;
    kvItemData *node = m_treeModel->objectPointFromIndex(m_proxy->mapToSource(index));
    if (auto *group = qobject_cast<kvGroupData *>(node)) {
        m_selectedGroup = group;
        m_selectedChannel = nullptr;
    } else if (auto *channel = qobject_cast<kvChannelData *>(node)) {
        m_selectedChannel = channel;
        m_selectedGroup = m_treeModel->getGroupByGrpID(channel->getGroupID());
    }
}

void KvLogPage::SearchFilter()
{
    if (!m_proxy)
        return;
    m_proxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_proxy->update();
    m_pTreeGrp->expandAll();
}

void KvLogPage::startWaitForDialg()
{
    if (!m_waitTimer->isActive())
        m_waitTimer->start(kWaitMs);
    if (waitStart())
        waitStart()(this);
}

void KvLogPage::stopWaitForDialg()
{
    m_waitTimer->stop();
    if (m_model->filtercount() >= kManyRows)
        message(kManyRowsText);
    if (waitStop())
        waitStop()();
}

void KvLogPage::importBtnOnClicked()
{
    // The button stays hidden: no import format is offered.
}
