// The linkage tab of the alarm configuration page: the alarm types offered,
// the type box with its search row, the device tree, the filters, the
// columns per alarm type and the AI alarm groups of a device.
#include "AlarmConfigPage.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvAlarmLinkDelegate.h"
#include "KvAlarmPageEnv.h"
#include "KvChannelAlarmConfig.h"
#include "KvEMailManager.h"
#include "KvDialogRunner.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAIAlarmGroup.h"
#include "kvBaseLineEdit.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvDevTreeView.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"
#include "kvAlarmSpkTableView.h"
#include "kvArmingModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {
constexpr int kLinkNumberWidth = 20;

enum class Offer { All, NotTolva, TolvaOnly, NotTolvaNorDenvar, NotDenvar, NotDenvarNorVexlor, QuarnOnly, TolvaNotQuarn };

struct TypeEntry {
    int type;
    int category;
    int name;
    Offer offer;
};

// The alarm types the linkage can be set for, in list order.
const TypeEntry kTypeEntries[] = {
    {0, 751, 2059, Offer::All},
    {1, 751, 2060, Offer::NotTolva},
    {2, 751, 305, Offer::NotTolva},
    {8, 751, 186, Offer::All},
    {42, 751, 230, Offer::TolvaOnly},
    {17, 1319, 2319, Offer::All},
    {14, 109, 2653, Offer::NotTolvaNorDenvar},
    {5, 109, 2644, Offer::NotDenvar},
    {6, 109, 2645, Offer::NotDenvar},
    {7, 109, 2652, Offer::NotDenvar},
    {10, 109, 2314, Offer::NotDenvarNorVexlor},
    {11, 109, 2642, Offer::NotDenvar},
    {12, 109, 2646, Offer::NotDenvar},
    {23, 109, 2655, Offer::NotTolvaNorDenvar},
    {19, 109, 2648, Offer::NotTolvaNorDenvar},
    {20, 109, 2649, Offer::NotTolvaNorDenvar},
    {21, 109, 2650, Offer::NotTolvaNorDenvar},
    {22, 109, 2651, Offer::NotTolvaNorDenvar},
    {9, 109, 2654, Offer::NotTolvaNorDenvar},
    {43, 109, 2630, Offer::NotTolvaNorDenvar},
    {44, 109, 2631, Offer::NotTolvaNorDenvar},
    {45, 109, 2632, Offer::NotTolvaNorDenvar},
    {18, 109, 2643, Offer::All},
    {36, 109, 2481, Offer::QuarnOnly},
    {37, 109, 2482, Offer::QuarnOnly},
    {38, 109, 2483, Offer::QuarnOnly},
    {39, 109, 2484, Offer::QuarnOnly},
    {16, 109, 1381, Offer::TolvaNotQuarn},
    {46, 2672, 2673, Offer::NotTolvaNorDenvar},
    {47, 2672, 2674, Offer::NotTolvaNorDenvar},
    {25, 2291, 1295, Offer::All},
    {26, 2291, 1294, Offer::All},
    {27, 2291, 2196, Offer::NotTolva},
    {28, 2291, 1296, Offer::All},
    {29, 2291, 1297, Offer::All},
    {30, 2291, 2195, Offer::NotTolva},
    {31, 2291, 2729, Offer::All},
    {32, 2291, 2730, Offer::All},
    {33, 2291, 2731, Offer::NotTolva},
    {34, 2291, 2222, Offer::NotTolva},
    {35, 2291, 2445, Offer::All},
    {49, 2291, 2633, Offer::NotTolva},
    {50, 2291, 2634, Offer::NotTolva},
    {51, 2291, 2635, Offer::NotTolva},
    {52, 2291, 2636, Offer::NotTolva},
    {53, 2291, 2637, Offer::NotTolva},
    {54, 2291, 2638, Offer::NotTolva},
    {55, 2291, 2639, Offer::NotTolva},
    {56, 2291, 2640, Offer::NotTolva},
    {57, 2291, 2641, Offer::NotTolva},
};

bool offered(Offer offer, const kvalarmpage::Editions &e)
{
    switch (offer) {
    case Offer::All: return true;
    case Offer::NotTolva: return !e.tolva;
    case Offer::TolvaOnly: return e.tolva;
    case Offer::NotTolvaNorDenvar: return !e.tolva && !e.denvar;
    case Offer::NotDenvar: return !e.denvar;
    case Offer::NotDenvarNorVexlor: return !e.denvar && !e.vexlor;
    case Offer::QuarnOnly: return e.quarn;
    case Offer::TolvaNotQuarn: return e.tolva && !e.quarn;
    }
    return false;
}

constexpr int kLinkSearchText = 475;
constexpr int kLinkTypeLabel = 12;
const int kLinkTabTexts[] = {2446, 1426, 2965};
constexpr int kAllOnText = 2447;
constexpr int kAllOffText = 2448;
constexpr int kResetText = 1231;
constexpr int kLinkSaveText = 221;
constexpr int kArmAllText = 2966;
constexpr int kDisarmAllText = 2967;
constexpr int kArmRefreshText = 1231;
constexpr int kAIGroupTitle = 1632;
constexpr int kLinkSaveWaitSeconds = 35;

QString hoverStyle(const kvalarmpage::Editions &e)
{
    if (e.graphite)
        return QStringLiteral("QTableView::item:hover { background-color: rgba(65,67,69,255); color:black} ");
    if (e.dark)
        return QStringLiteral("QTableView::item:hover { background-color: rgba(107,107,107);} ");
    return QStringLiteral("QTableView::item:hover { background-color: rgba(251,251,194,255);} ");
}

} // namespace

void AlarmConfigPage::InitAlarmList()
{
    const kvalarmpage::Editions e = kvalarmpage::editions();
    for (const TypeEntry &entry : kTypeEntries) {
        if (offered(entry.offer, e))
            m_alarmTypes.append({entry.type, LoadStringFromID(entry.category) + QStringLiteral(" -- ")
                                                 + LoadStringFromID(entry.name)});
    }
    m_pTypeSearchEdit = new QLineEdit;
    m_pTypeSearchEdit->setPlaceholderText(LoadStringFromID(kLinkSearchText));
    m_pTypeSearchEdit->setClearButtonEnabled(true);
    m_pTypeListWidget = new QListWidget;
    m_ui->m_pComboxAlarm->setModel(m_pTypeListWidget->model());
    m_ui->m_pComboxAlarm->setView(m_pTypeListWidget);
    auto *searchRow = new QListWidgetItem;
    m_pTypeListWidget->addItem(searchRow);
    m_pTypeListWidget->setItemWidget(searchRow, m_pTypeSearchEdit);
    m_pTypeListWidget->setContentsMargins(6, 6, 6, 6);
    if (!m_alarmTypes.isEmpty())
        searchRow->setData(Qt::DisplayRole, m_alarmTypes.first().second);
    for (const auto &entry : qAsConst(m_alarmTypes)) {
        m_alarmTypeMap.insert(entry.second, entry.first);
        m_pTypeListWidget->addItem(entry.second);
    }
    m_ui->m_pComboxAlarm->setCurrentIndex(1);
    m_pTypeSearchEdit->installEventFilter(this);
    m_pChannelAlarm = kvalarmpage::channelAlarm();
}

void AlarmConfigPage::InitLinkage()
{
    AlarmConfigPageUi &ui = *m_ui;
    const kvalarmpage::Editions e = kvalarmpage::editions();
    ui.frame->setStyleSheet(QStringLiteral(".QFrame{border:0px;}"));
    for (int i = 0; i < 3; ++i)
        ui.tabWidget->setTabText(i, LoadStringFromID(kLinkTabTexts[i]));
    ui.tabWidget->setCurrentIndex(kLinkageTab);
    ui.m_pLabType->setText(LoadStringFromID(kLinkTypeLabel));
    const QPair<QPushButton *, int> buttons[] = {
        {ui.m_btnAllOn, kAllOnText}, {ui.m_btnAllOff, kAllOffText}, {ui.m_btnReset, kResetText}, {ui.m_btnSave, kLinkSaveText}};
    for (const auto &b : buttons) {
        b.first->setText(LoadStringFromID(b.second));
        b.first->setObjectName(QStringLiteral("tablebtn"));
    }
    m_pLinkSearchAction = kvalarmpage::addSearchAction(ui.m_FilterLinkEdit, true);

    QTableView *table = ui.m_pLinkTableView;
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setEditTriggers(QAbstractItemView::CurrentChanged);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);

    m_pLinkModel = new kvAlarmLinkModel(this);
    m_pLinkDelegate = new KvAlarmLinkDelegate(table);
    m_pLinkHead = new KvAlarmHeadView(this, Qt::Horizontal);
    table->setModel(m_pLinkModel);
    table->setItemDelegate(m_pLinkDelegate);
    table->setHorizontalHeader(m_pLinkHead);
    m_pLinkHead->setStretchLastSection(true);
    m_pLinkHead->setDefaultAlignment(Qt::AlignCenter);
    table->viewport()->installEventFilter(this);
    table->setStyleSheet(hoverStyle(e));
    ui.m_pSpeakerTableView->setStyleSheet(hoverStyle(e));

    table->setColumnWidth(kvAlarmLinkModel::ColNumber, kLinkNumberWidth);
    table->setColumnWidth(kvAlarmLinkModel::ColDevice, 190);
    table->setColumnWidth(kvAlarmLinkModel::ColChannel, 190);
    for (int c = kvAlarmLinkModel::ColSound; c <= kvAlarmLinkModel::ColAIGroup; ++c)
        table->setColumnWidth(c, 110);
    table->setColumnWidth(kvAlarmLinkModel::ColLevel, 130);
    table->setColumnWidth(kvAlarmLinkModel::ColCheck, 110);
    table->setColumnHidden(kvAlarmLinkModel::ColChannel, true);
    table->setColumnHidden(kvAlarmLinkModel::ColAIGroup, true);
    table->setColumnHidden(kvAlarmLinkModel::ColCheck, !e.quarn);

    m_pDevProxy = new kvTreeModelProxy(false, nullptr);
    m_pDevProxy->setRexType(kvTreeModelProxy::rexDeviceGroups);
    m_pDevProxy->setSourceModel(kvalarmpage::tree());
    m_pDevProxy->setDynamicSortFilter(true);
    ui.m_pDevTreeView->setProxyModel(m_pDevProxy);
    ui.m_pDevTreeView->setModel(m_pDevProxy);
    ui.m_pDevTreeView->setItemDelegate(new TreeViewLineDelegate(false, ui.m_pDevTreeView));
    ui.m_pDevTreeView->setHeaderHidden(true);
    m_pDevSearchAction = kvalarmpage::addSearchAction(ui.m_FilterDevTreeEdit, true);

    InitArming();
}

bool AlarmConfigPage::selectAlarmType(int type)
{
    for (int row = 1; row < m_pTypeListWidget->count(); ++row) {
        if (m_alarmTypeMap.value(m_pTypeListWidget->item(row)->text(), -1) == type) {
            m_ui->m_pComboxAlarm->setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

int AlarmConfigPage::getCurAlarmType() const
{
    if (!m_ui || !m_ui->m_pComboxAlarm)
        return 0;
    return m_alarmTypeMap.value(m_ui->m_pComboxAlarm->currentText(), 0);
}

void AlarmConfigPage::SearchFilter()
{
    QObject *from = sender();
    if (from == m_ui->m_FilterLinkEdit || from == m_pLinkSearchAction) {
        filterLinkRows(m_ui->m_FilterLinkEdit->text());
    } else if (from == m_pTypeSearchEdit) {
        const QString text = m_pTypeSearchEdit->text();
        for (int row = 1; row < m_pTypeListWidget->count(); ++row) {
            QListWidgetItem *item = m_pTypeListWidget->item(row);
            item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
        }
    } else if (from == m_ui->m_FilterSpeakerTreeEdit || from == m_pSpeakerSearchAction) {
        filterTree(m_ui->m_FilterSpeakerTreeEdit->text(), m_pSpeakerProxy, m_ui->m_pSpeakerTreeView);
    } else {
        filterTree(m_ui->m_FilterDevTreeEdit->text(), m_pDevProxy, m_ui->m_pDevTreeView);
    }
}

void AlarmConfigPage::filterLinkRows(const QString &text)
{
    if (!m_pLinkModel)
        return;
    const QList<KvChannelAlarmConfig *> &rows = m_pLinkModel->configs();
    for (int i = 0; i < rows.size(); ++i) {
        KvChannelAlarmConfig *c = rows.at(i);
        const bool match = c->devName.contains(text, Qt::CaseInsensitive) || c->chName.contains(text, Qt::CaseInsensitive);
        c->shown = match;
        m_ui->m_pLinkTableView->setRowHidden(i, !match);
    }
}

void AlarmConfigPage::filterTree(const QString &text, kvTreeModelProxy *proxy, kvDevTreeView *view)
{
    if (!proxy)
        return;
    proxy->setRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    proxy->update();
    view->expandAll();
}

void AlarmConfigPage::setConfigStyle(int type, bool channelRows)
{
    if (!m_ui || !m_pLinkModel)
        return;
    QTableView *table = m_ui->m_pLinkTableView;
    if (!m_ui->m_FilterLinkEdit->text().isEmpty()) {
        m_ui->m_FilterLinkEdit->clear();
        for (int i = 0; i < m_pLinkModel->configs().size(); ++i) {
            m_pLinkModel->configs().at(i)->shown = true;
            table->setRowHidden(i, false);
        }
        table->setColumnHidden(kvAlarmLinkModel::ColCheck, true);
    }
    const kvalarmpage::Editions e = kvalarmpage::editions();
    const bool ai = KvChannelAlarmConfig::isAIType(type);
    const bool faceOrPlate = type == 34 || type == 35;
    bool sound = true;
    bool capture = true;
    bool record = true;
    bool popup = true;
    bool email = true;
    bool aiGroup = false;
    bool level = true;
    bool check = e.quarn;
    if (ai) {
        sound = record = popup = email = level = check = false;
        aiGroup = faceOrPlate && !channelRows;
    } else if (type == 2 || type == kvAlarmLinkModel::kOfflineType) {
        capture = record = false;
    } else if (faceOrPlate) {
        aiGroup = !channelRows;
        check = false;
    }
    const QPair<int, bool> shown[] = {{kvAlarmLinkModel::ColSound, sound},     {kvAlarmLinkModel::ColCapture, capture},
                                      {kvAlarmLinkModel::ColRecord, record},   {kvAlarmLinkModel::ColPopup, popup},
                                      {kvAlarmLinkModel::ColEmail, email},     {kvAlarmLinkModel::ColAIGroup, aiGroup},
                                      {kvAlarmLinkModel::ColLevel, level},     {kvAlarmLinkModel::ColCheck, check}};
    for (const auto &s : shown)
        table->setColumnHidden(s.first, !s.second);
    table->setColumnHidden(kvAlarmLinkModel::ColChannel, !channelRows);
    const bool emailSupported =
        kvalarmpage::env().emailSupported ? kvalarmpage::env().emailSupported() : KvEMailManager::isSupportEmail();
    if (!emailSupported)
        table->setColumnHidden(kvAlarmLinkModel::ColEmail, true);
    if (type == kvAlarmLinkModel::kOfflineType)
        m_ui->m_pDevTreeView->setCurrentIndex(QModelIndex());
}

void AlarmConfigPage::getLPFaceAlarm(DeviceIteminfo *device, QString &face, QString &plate) const
{
    if (!device)
        return;
    auto append = [](const QMap<qulonglong, bool> &alarms, QString &out) {
        for (auto it = alarms.cbegin(); it != alarms.cend(); ++it) {
            if (it.value())
                continue;
            if (!out.isEmpty())
                out += QLatin1Char('-');
            out += QString::number(it.key());
        }
    };
    append(device->m_faceAlarm, face);
    append(device->m_lpAlarm, plate);
}

void AlarmConfigPage::setAIGroup(quint64 deviceId)
{
    DeviceIteminfo *device = kvalarmpage::deviceMap().value(deviceId, nullptr);
    if (!device)
        return;
    auto *content = new kvAIAlarmGroup;
    const QString title = LoadStringFromID(kAIGroupTitle) + QStringLiteral(" - [%1]").arg(device->m_name);
    std::unique_ptr<Dialog_Base> dialog(new Dialog_Base(content, title, this, true, 0));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->activateWindow();
    dialog->raise();
    content->setDevice(device);
    content->setGroup(device->m_faceGroups, device->m_plateGroups);
    if (kvwidgets::runDialog(dialog.get()) != ResultAccepted)
        return;
    QString face;
    QString plate;
    getLPFaceAlarm(device, face, plate);
    if (kvTreeModel *tree = kvalarmpage::tree()) {
        for (kvChannelData *ch : tree->getChannelbyDevID(deviceId)) {
            KvChannelAlarmConfig *stored = kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(ch->getID(), true));
            if (!stored)
                continue;
            stored->modified = true;
            stored->AIFDAlarm = face;
            stored->AILPDAlarm = plate;
        }
    }
    if (!m_pChannelAlarm)
        m_pChannelAlarm = kvalarmpage::channelAlarm();
    if (!m_pChannelAlarm)
        return;
    m_pChannelAlarm->saveAlarmConfig();
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(this, kLinkSaveWaitSeconds);
}

void AlarmConfigPage::InitArming()
{
    AlarmConfigPageUi &ui = *m_ui;
    const QPair<QPushButton *, int> buttons[] = {
        {ui.m_pBtnArmAll, kArmAllText}, {ui.m_pBtnDisarmAll, kDisarmAllText}, {ui.m_pBtnRefresh, kArmRefreshText}};
    for (const auto &b : buttons) {
        b.first->setText(LoadStringFromID(b.second));
        b.first->setObjectName(QStringLiteral("tablebtn"));
    }
    m_pArmSearchAction = kvalarmpage::addSearchAction(ui.m_FilterEdit, false);
    QTableView *table = ui.tableView;
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setFixedHeight(30);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setMouseTracking(true);
    table->horizontalHeader()->setMouseTracking(true);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    m_pArmingModel = new kvArmingModel(this);
    m_pArmingDelegate = new kvArmingDelegate(table);
    table->setModel(m_pArmingModel);
    table->setItemDelegate(m_pArmingDelegate);
    // The number column is 20 wide; the header's minimum section size keeps
    // room for its title.
    table->setColumnWidth(0, 20);
    for (int c = 1; c <= 3; ++c)
        table->setColumnWidth(c, 350);
    table->horizontalHeader()->setStretchLastSection(true);
    // First list: recorders with a known state.
    QList<DeviceIteminfo *> first;
    for (DeviceIteminfo *d : kvalarmpage::deviceList()) {
        if (d->isOnlineDev() && d->m_armState != -1 && (d->m_devType == 0 || d->m_devType == 3 || d->m_devType == 6))
            first << d;
    }
    m_pArmingModel->InitDevice(first);
    openSwitches(first.size());
}
