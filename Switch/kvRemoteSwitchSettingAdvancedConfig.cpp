#include "kvRemoteSwitchSettingAdvancedConfig.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvRemoteSwitchSettingVlanItem.h"
#include "kvRemoteVlanModels.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchPortTables.h"

#include <QAction>
#include <QDebug>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <initializer_list>

namespace {
constexpr int kAdvFormWidth = 891;
constexpr int kAdvFormHeight = 681;
constexpr int kAdvLabelMinWidth = 80;
constexpr int kAdvLabelMinHeight = 23;
constexpr int kAdvLineWidth = 4;
constexpr int kAdvLineFontPt = 13;
constexpr int kAdvSearchWidth = 200;
constexpr int kAdvSearchMinHeight = 30;
constexpr int kAdvButtonMinWidth = 80;
constexpr int kAdvButtonMinHeight = 25;
constexpr int kAdvRowHeight = 40;
constexpr int kAdvHeaderHeight = 30;
constexpr int kAdvSpacerWidth = 40;
constexpr int kAdvSpacerHeight = 20;
constexpr int kIdStorm = 2433;
constexpr int kIdAggregation = 2434;
constexpr int kIdIgmp = 2435;
constexpr int kIdVlan = 2436;
constexpr int kIdAdd = 720;
constexpr int kIdSearch = 2460;
constexpr int kIdVlanTab = 2461;
constexpr int kIdPvidTab = 2462;
constexpr int kIdAdvSave = 221;
constexpr int kIdAdvRefresh = 1231;
// Membership flags of a "vlan_member" entry per port.
constexpr int kFlagNone = 0;
constexpr int kFlagTagged = 2;

const QString kData = QStringLiteral("data");
const QString kAdvance = QStringLiteral("advance_config");
const QString kStorm = QStringLiteral("storm_switch");
const QString kVlanSwitch = QStringLiteral("vlan_switch");
const QString kAggregation = QStringLiteral("link_aggregation_switch");
const QString kIgmp = QStringLiteral("igmp_switch");
const QString kMembers = QStringLiteral("vlan_member");
const QString kPortAttrs = QStringLiteral("portAttrs");
const QString kMsgType = QStringLiteral("msgType");
const QString kVlanIdKey = QStringLiteral("vlan_id");
const QString kGroupIdKey = QStringLiteral("group_id");
const QString kAliasKey = QStringLiteral("custom_alias");
const QString kFlagsKey = QStringLiteral("flags");

QJsonObject advanceBody(const QJsonObject &inner) { return QJsonObject{{kData, QJsonObject{{kAdvance, inner}}}}; }

QLabel *advLabel(QWidget *page, const char *name)
{
    return kvswitchports::namedChild<QLabel>(page, name, QSize(kAdvLabelMinWidth, kAdvLabelMinHeight));
}

QPushButton *advButton(QWidget *page, const char *name)
{
    return kvswitchports::namedChild<QPushButton>(page, name, QSize(kAdvButtonMinWidth, kAdvButtonMinHeight));
}

QTableView *advTable(QWidget *parent, const char *name)
{
    auto *table = kvswitchports::namedChild<QTableView>(parent, name);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->setMouseTracking(true);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(kAdvRowHeight);
    return table;
}
} // namespace

kvRemoteSwitchSettingAdvancedConfig::kvRemoteSwitchSettingAdvancedConfig(QWidget *parent) : QWidget(parent)
{
    buildForm();
    Init();
    CreateConnect();
}

kvRemoteSwitchSettingAdvancedConfig::~kvRemoteSwitchSettingAdvancedConfig() = default;

void kvRemoteSwitchSettingAdvancedConfig::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingAdvancedConfig"));
    resize(kAdvFormWidth, kAdvFormHeight);
    setWindowTitle(tr("Form"));
    gridLayout = new QGridLayout(this);

    auto *switches = new QGridLayout;
    const struct {
        QLabel **label;
        const char *labelName;
        KvAlarmConfigBtn **button;
        const char *buttonName;
    } rows[] = {{&m_pLabStromSwitch, "m_pLabStromSwitch", &m_pWidStrom, "m_pWidStrom"},
                {&m_pLabAggregation, "m_pLabAggregation", &m_pWidAggregation, "m_pWidAggregation"},
                {&m_pLabIgmpSwitch, "m_pLabIgmpSwitch", &m_pWidIgmp, "m_pWidIgmp"},
                {&m_pLabVlan, "m_pLabVlan", &m_pWidVlan, "m_pWidVlan"}};
    int r = 0;
    for (const auto &row : rows) {
        *row.label = advLabel(this, row.labelName);
        *row.button = new KvAlarmConfigBtn(this);
        (*row.button)->setObjectName(QLatin1String(row.buttonName));
        switches->addWidget(*row.label, r, 0);
        switches->addWidget(*row.button, r, 1);
        // No height of its own, so the hidden IGMP row leaves no gap.
        switches->addItem(new QSpacerItem(kAdvSpacerWidth, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), r, 2);
        ++r;
    }
    gridLayout->addLayout(switches, 0, 0);

    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(kAdvLineWidth);
    line->setMidLineWidth(kAdvLineWidth);
    line->setMinimumHeight(kAdvLineWidth);
    QFont lineFont = line->font();
    lineFont.setPointSize(kAdvLineFontPt);
    line->setFont(lineFont);
    gridLayout->addWidget(line, 1, 0);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    auto *addRow = new QHBoxLayout;
    addRow->addItem(new QSpacerItem(kAdvSpacerWidth, kAdvSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnAddVlan = advButton(tab, "m_pBtnAddVlan");
    addRow->addWidget(m_pBtnAddVlan);
    tabLayout->addLayout(addRow);
    m_tableViewVlan = advTable(tab, "m_tableViewVlan");
    tabLayout->addWidget(m_tableViewVlan);
    tabWidget->addTab(tab, QString());

    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab_2"));
    auto *tab2Layout = new QVBoxLayout(tab2);
    const QMargins margins = tab2Layout->contentsMargins();
    tab2Layout->setContentsMargins(0, margins.top(), 0, 0);
    auto *searchRow = new QHBoxLayout;
    searchRow->addItem(
        new QSpacerItem(kAdvSpacerWidth, kAdvSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pLabSearch = new QLabel(tab2);
    m_pLabSearch->setObjectName(QStringLiteral("m_pLabSearch"));
    searchRow->addWidget(m_pLabSearch);
    m_pLineSearch = new kvBaseLineEdit(tab2);
    m_pLineSearch->setObjectName(QStringLiteral("m_pLineSearch"));
    m_pLineSearch->setFixedWidth(kAdvSearchWidth);
    m_pLineSearch->setMinimumHeight(kAdvSearchMinHeight);
    searchRow->addWidget(m_pLineSearch);
    tab2Layout->addLayout(searchRow);
    m_tableViewPort = advTable(tab2, "m_tableViewPort");
    tab2Layout->addWidget(m_tableViewPort);
    tabWidget->addTab(tab2, QString());
    gridLayout->addWidget(tabWidget, 2, 0);
    gridLayout->setRowStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    m_pBtnSave = advButton(this, "m_pBtnSave");
    m_pBtnRefresh = advButton(this, "m_pBtnRefresh");
    m_pLabInfo = new QLabel(this);
    m_pLabInfo->setObjectName(QStringLiteral("m_pLabInfo"));
    buttons->addWidget(m_pBtnSave);
    buttons->addWidget(m_pBtnRefresh);
    buttons->addWidget(m_pLabInfo);
    buttons->addItem(new QSpacerItem(kAdvSpacerWidth, kAdvSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(buttons, 3, 0);
}

QString kvRemoteSwitchSettingAdvancedConfig::separatorSheet()
{
    return kvswitchlook::dividerSheet("#23a3a4");
}

void kvRemoteSwitchSettingAdvancedConfig::Init()
{
    line->setStyleSheet(separatorSheet());
    m_pLabStromSwitch->setText(LoadStringFromID(kIdStorm));
    m_pLabAggregation->setText(LoadStringFromID(kIdAggregation));
    m_pLabIgmpSwitch->setText(LoadStringFromID(kIdIgmp));
    m_pLabVlan->setText(QStringLiteral("802.1Q ") + LoadStringFromID(kIdVlan));
    m_pBtnAddVlan->setText(LoadStringFromID(kIdAdd));
    m_pLabSearch->setText(LoadStringFromID(kIdSearch));
    tabWidget->setTabText(kVlanTab, LoadStringFromID(kIdVlanTab));
    tabWidget->setTabText(kPvidTab, LoadStringFromID(kIdPvidTab));
    m_pBtnSave->setText(LoadStringFromID(kIdAdvSave));
    m_pBtnRefresh->setText(LoadStringFromID(kIdAdvRefresh));
    for (QPushButton *button : {m_pBtnRefresh, m_pBtnAddVlan, m_pBtnSave})
        button->setObjectName(QStringLiteral("tablebtn"));
    tabWidget->setCurrentIndex(kVlanTab);
    // The IGMP switch is not offered; its value still travels with every save.
    m_pLabIgmpSwitch->hide();
    m_pWidIgmp->hide();

    m_pLineSearch->setValidator(kvvlan::newVlanIdValidator(m_pLineSearch));
    searchAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))), QString(),
                               m_pLineSearch);
    m_pLineSearch->addAction(searchAction, QLineEdit::TrailingPosition);

    m_vlanModel = new kvRemoteVlanModel(this);
    m_vlanDelegate = new kvRemoteVlanDelegate(this);
    m_tableViewVlan->horizontalHeader()->setMouseTracking(true);
    m_tableViewVlan->setModel(m_vlanModel);
    m_tableViewVlan->setItemDelegate(m_vlanDelegate);

    m_portModel = new kvRemoteVlanPortModel(this);
    m_portDelegate = new kvRemoteVlanPortDelegate(m_tableViewPort);
    m_tableViewPort->horizontalHeader()->setFixedHeight(kAdvHeaderHeight);
    m_tableViewPort->horizontalHeader()->setMouseTracking(true);
    m_tableViewPort->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_tableViewPort->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_tableViewPort->setModel(m_portModel);
    m_tableViewPort->setItemDelegate(m_portDelegate);
    sizePvidColumns();
}

void kvRemoteSwitchSettingAdvancedConfig::CreateConnect()
{
    connect(m_pWidVlan, &KvAlarmConfigBtn::statusChange, this, &kvRemoteSwitchSettingAdvancedConfig::setDisableVlan);
    connect(m_pBtnSave, &QPushButton::clicked, this, qOverload<>(&kvRemoteSwitchSettingAdvancedConfig::saveAdvanceConfig));
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &kvRemoteSwitchSettingAdvancedConfig::refreshAdvanceConfig);
    connect(m_vlanDelegate, &kvRemoteVlanDelegate::ModifyInfo, this, &kvRemoteSwitchSettingAdvancedConfig::ModifyVlanID);
    connect(m_vlanDelegate, &kvRemoteVlanDelegate::deleteInfo, this, &kvRemoteSwitchSettingAdvancedConfig::deleteVlanID);
    connect(m_pBtnAddVlan, &QPushButton::clicked, this, &kvRemoteSwitchSettingAdvancedConfig::AddVlanID);
    connect(searchAction, &QAction::triggered, this, &kvRemoteSwitchSettingAdvancedConfig::searchPVID);
    connect(m_portModel, &kvRemoteVlanPortModel::changepvid, this, &kvRemoteSwitchSettingAdvancedConfig::changePVIDSLOT);
    connect(tabWidget, &QTabWidget::currentChanged, this, &kvRemoteSwitchSettingAdvancedConfig::kvRefreshPVID);
}

void kvRemoteSwitchSettingAdvancedConfig::sizePvidColumns()
{
    const int half = m_tableViewPort->viewport()->width() / 2;
    m_tableViewPort->setColumnWidth(0, half);
    m_tableViewPort->setColumnWidth(1, half);
}

void kvRemoteSwitchSettingAdvancedConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sizePvidColumns();
}

void kvRemoteSwitchSettingAdvancedConfig::setCurAdvanceConfig(QJsonObject reply, DeviceIteminfo *device)
{
    if (reply.isEmpty())
        return;
    if (device) {
        m_device = device;
        vlanList.clear();
    }
    const QJsonObject config = reply.value(kData).toObject().value(kAdvance).toObject();
    const bool storm = config.value(kStorm).toBool();
    const bool aggregation = config.value(kAggregation).toBool();
    const bool igmp = config.value(kIgmp).toBool();
    const bool vlan = config.value(kVlanSwitch).toBool();
    vlanMember = config.value(kMembers).toArray();
    portAttrs = config.value(kPortAttrs).toArray();
    updataModel();
    m_pWidStrom->setBtnStatus(storm);
    m_pWidAggregation->setBtnStatus(aggregation);
    m_pWidIgmp->setBtnStatus(igmp);
    m_pWidVlan->setBtnStatus(vlan);
    rebuildPvidList();
    m_portModel->setVlanPort(pvidList);
    tabWidget->setEnabled(vlan);
}

void kvRemoteSwitchSettingAdvancedConfig::rebuildPvidList()
{
    pvidList.clear();
    for (int i = 0; i < portAttrs.size(); ++i) {
        PVIDstruct row;
        row.portIndex = i;
        row.pvid = portAttrs.at(i).toInt();
        pvidList << row;
    }
}

void kvRemoteSwitchSettingAdvancedConfig::updataModel()
{
    vlanIds.clear();
    vlanList.clear();
    for (int at = 0; at < vlanMember.size(); ++at) {
        QJsonObject entry = vlanMember.at(at).toObject();
        VlanStruct vlan;
        vlan.groupId = entry.value(kGroupIdKey).toInt();
        vlan.vlanId = entry.value(kVlanIdKey).toInt();
        vlan.alias = entry.value(kAliasKey).toString();
        QJsonArray flags = entry.value(kFlagsKey).toArray();
        for (int port = 0; port < flags.size(); ++port) {
            const int flag = flags.at(port).toInt();
            if (flag == kFlagNone) {
                vlan.taggedPorts.append(0);
                vlan.untaggedPorts.append(0);
            } else if (flag == kFlagTagged) {
                vlan.taggedPorts.append(1);
                vlan.untaggedPorts.append(0);
            } else {
                // An untagged member only while the port's PVID is this VLAN (always in VLAN 1).
                const bool own = vlan.vlanId == kDefaultVlanId ||
                                 (port < portAttrs.size() && portAttrs.at(port).toInt() == vlan.vlanId);
                vlan.untaggedPorts.append(own ? 1 : 0);
                vlan.taggedPorts.append(0);
                if (!own)
                    flags[port] = kFlagNone;
            }
        }
        entry.insert(kFlagsKey, flags);
        vlanMember[at] = entry;
        vlanList << vlan;
        vlanIds << vlan.vlanId;
    }
    m_vlanModel->setVlanList(vlanList);
    m_portDelegate->setAllPvid(vlanIds);
}

int kvRemoteSwitchSettingAdvancedConfig::getGroupID() const
{
    if (vlanMember.isEmpty())
        return 0;
    int next = 0;
    for (const QJsonValue &value : vlanMember) {
        const int group = value.toObject().value(kGroupIdKey).toInt();
        if (group >= next)
            next = group + 1;
    }
    if (next <= kMaxGroupId)
        return next;
    for (int candidate = 1; candidate <= kLastReusedGroupId; ++candidate) {
        bool used = false;
        for (const QJsonValue &value : vlanMember)
            used = used || value.toObject().value(kGroupIdKey).toInt() == candidate;
        if (!used)
            return candidate;
    }
    return next;
}

void kvRemoteSwitchSettingAdvancedConfig::enableVlan(bool vlan) { m_pWidVlan->setBtnStatus(vlan); }

void kvRemoteSwitchSettingAdvancedConfig::setDisableVlan(bool b) { tabWidget->setEnabled(b); }

QJsonObject kvRemoteSwitchSettingAdvancedConfig::switchValues() const
{
    return QJsonObject{{kStorm, m_pWidStrom->getBtnStatus()},
                       {kVlanSwitch, m_pWidVlan->getBtnStatus()},
                       {kAggregation, m_pWidAggregation->getBtnStatus()},
                       {kIgmp, m_pWidIgmp->getBtnStatus()}};
}

void kvRemoteSwitchSettingAdvancedConfig::saveAdvanceConfig()
{
    QJsonObject inner;
    if (tabWidget->currentIndex() == kPvidTab)
        inner = QJsonObject{{kPortAttrs, portAttrs}, {kMsgType, kModified}};
    else
        inner = switchValues();
    emit SaveAdvanceConfigInfo(advanceBody(inner));
}

void kvRemoteSwitchSettingAdvancedConfig::saveAdvanceConfig(int changeType, QJsonArray arrayobj)
{
    QJsonObject inner = switchValues();
    inner.insert(kMsgType, changeType);
    inner.insert(kMembers, arrayobj);
    inner.insert(kPortAttrs, portAttrs);
    emit SaveAdvanceConfigInfo(advanceBody(inner));
}

bool kvRemoteSwitchSettingAdvancedConfig::runEditor(const VlanStruct &vlan, QJsonArray *members, QJsonArray *pvidsBack,
                                                    int *id, QString *name)
{
    auto *editor = new kvRemoteSwitchSettingVlanItem(nullptr);
    // The front panel must know the VLAN being edited before it builds its ports.
    editor->setCurVlan(vlan);
    editor->setData(vlanMember, portAttrs);
    Dialog_Base dialog(editor, QStringLiteral("VLAN"), this, true, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return false;
    *members = editor->getData();
    *pvidsBack = editor->getPVIDlist();
    *id = editor->getPVID();
    *name = editor->getGroupName();
    return true;
}

void kvRemoteSwitchSettingAdvancedConfig::AddVlanID()
{
    QJsonArray members;
    QJsonArray pvidsBack;
    int id = 0;
    QString name;
    if (!runEditor(VlanStruct(), &members, &pvidsBack, &id, &name))
        return;
    vlanMember = members;
    const int group = getGroupID();
    QJsonArray sent;
    for (int at = 0; at < vlanMember.size(); ++at) {
        QJsonObject entry = vlanMember.at(at).toObject();
        if (entry.value(kVlanIdKey).toInt() != id)
            continue;
        entry.insert(kGroupIdKey, group);
        entry.insert(kAliasKey, name);
        vlanMember[at] = entry;
        sent.append(entry);
        break;
    }
    portAttrs = pvidsBack;
    saveAdvanceConfig(kAdded, sent);
    updataModel();
}

void kvRemoteSwitchSettingAdvancedConfig::ModifyVlanID(int row)
{
    if (row < 0 || row >= vlanList.size())
        return;
    const int vlanId = vlanList.at(row).vlanId;
    QJsonArray members;
    QJsonArray pvidsBack;
    int id = 0;
    QString name;
    if (!runEditor(vlanList.at(row), &members, &pvidsBack, &id, &name))
        return;
    vlanMember = members;
    QJsonArray sent;
    for (int at = 0; at < vlanMember.size(); ++at) {
        QJsonObject entry = vlanMember.at(at).toObject();
        if (entry.value(kVlanIdKey).toInt() != vlanId)
            continue;
        entry.insert(kAliasKey, name);
        vlanMember[at] = entry;
        sent.append(entry);
    }
    portAttrs = pvidsBack;
    saveAdvanceConfig(kModified, sent);
    updataModel();
}

void kvRemoteSwitchSettingAdvancedConfig::deleteVlanID(int row)
{
    if (row < 0 || row >= vlanList.size())
        return;
    const int vlanId = vlanList.at(row).vlanId;
    QJsonArray sent;
    for (int at = vlanMember.size() - 1; at >= 0; --at) {
        if (vlanMember.at(at).toObject().value(kVlanIdKey).toInt() == vlanId) {
            sent.prepend(vlanMember.at(at));
            vlanMember.removeAt(at);
        }
    }
    vlanIds.removeOne(vlanId);
    // Its ports fall back to the default VLAN.
    for (int i = 0; i < portAttrs.size(); ++i) {
        if (portAttrs.at(i).toInt() == vlanId)
            portAttrs[i] = kDefaultVlanId;
    }
    m_portDelegate->setAllPvid(vlanIds);
    saveAdvanceConfig(kDeleted, sent);
    updataModel();
}

void kvRemoteSwitchSettingAdvancedConfig::changePVIDSLOT(PVIDstruct pvid)
{
    for (int i = 0; i < pvidList.size(); ++i) {
        if (pvidList.at(i).portIndex != pvid.portIndex)
            continue;
        pvidList[i].pvid = pvid.pvid;
        if (i < portAttrs.size())
            portAttrs[i] = pvid.pvid;
    }
}

void kvRemoteSwitchSettingAdvancedConfig::searchPVID()
{
    const int wanted = m_pLineSearch->text().toInt();
    if (wanted == 0) {
        m_portModel->setVlanPort(pvidList);
        return;
    }
    QList<PVIDstruct> found;
    for (const PVIDstruct &row : pvidList) {
        if (row.pvid == wanted)
            found << row;
    }
    m_portModel->setVlanPort(found);
}

void kvRemoteSwitchSettingAdvancedConfig::kvRefreshPVID(int index)
{
    if (index == kVlanTab) {
        updataModel();
        return;
    }
    rebuildPvidList();
    m_portModel->setVlanPort(pvidList);
    sizePvidColumns();
}
