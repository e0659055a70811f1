// The PoE, long-distance and port isolation pages: forms and their keys.
#include "kvRemoteSwitchSettingLongDistance.h"
#include "kvRemoteSwitchSettingPOEportConfig.h"
#include "kvRemoteSwitchSettingPortIsolation.h"

#include "CXmlLanguage.h"
#include "KvPortSwControlHeaderView.h"
#include "kvSwitchPortTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <initializer_list>

using namespace kvswitchports;

namespace {
constexpr int kPoeFormWidth = 634;
constexpr int kPoeFormHeight = 587;
constexpr int kLongFormWidth = 626;
constexpr int kLongFormHeight = 599;
constexpr int kIsolationFormWidth = 608;
constexpr int kIsolationFormHeight = 508;
constexpr int kOnOffSpacerWidth = 40;
constexpr int kShortSpacerHeight = 18;
constexpr int kTallSpacerHeight = 20;
constexpr int kInformationMinHeight = 23;
constexpr int kIdIsolationNote = 2549;

// Save, Refresh, the given labels and a spacer, in a row.
QHBoxLayout *buttonRow(QPushButton *save, QPushButton *refresh, const QList<QLabel *> &labels, int spacerHeight)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addWidget(save);
    row->addWidget(refresh);
    for (QLabel *label : labels)
        row->addWidget(label);
    row->addItem(new QSpacerItem(kOnOffSpacerWidth, spacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

bool notUplink(const QJsonObject &port)
{
    return port.value(QStringLiteral("port_category")).toString() != QLatin1String(kUplink);
}
} // namespace

kvRemoteSwitchSettingPOEportConfig::kvRemoteSwitchSettingPOEportConfig(QWidget *parent)
    : kvSwitchOnOffPortPage(KvPortSwControlHeaderView::kPoe, kvPOEorLongDistanceConfigModel::kPoe,
                            QStringLiteral("poe_switch"), parent)
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingPOEportConfig"));
    resize(kPoeFormWidth, kPoeFormHeight);
    setWindowTitle(tr("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pTableViewPOE = namedChild<QTableView>(this, "m_pTableViewPOE");
    gridLayout->addWidget(m_pTableViewPOE, 0, 0);
    gridLayout->setRowStretch(0, 1);
    m_pBtnSave = new QPushButton(this);
    m_pBtnRefresh = new QPushButton(this);
    m_LabInfo = namedChild<QLabel>(this, "m_LabInfo");
    m_pLabInfo = namedChild<QLabel>(this, "m_pLabInfo");
    horizontalLayout = buttonRow(m_pBtnSave, m_pBtnRefresh, {m_LabInfo, m_pLabInfo}, kShortSpacerHeight);
    gridLayout->addLayout(horizontalLayout, 1, 0);
    initTable(m_pTableViewPOE, m_pBtnSave, m_pBtnRefresh);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingPOEportConfig::SavePOEportInfo);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this]() {
        refreshPending = true;
        emit refreshPOEPort();
    });
}

kvRemoteSwitchSettingPOEportConfig::~kvRemoteSwitchSettingPOEportConfig() = default;

void kvRemoteSwitchSettingPOEportConfig::setPortPOEportConfiginfo(QJsonObject reply)
{
    showRefreshNotice(refreshPending);
    readRows(reply, notUplink);
    showRows();
}

QJsonObject kvRemoteSwitchSettingPOEportConfig::getPOEportConfigSaveInfo() const { return portSaveBody(savedPorts()); }

kvRemoteSwitchSettingLongDistance::kvRemoteSwitchSettingLongDistance(QWidget *parent)
    : kvSwitchOnOffPortPage(KvPortSwControlHeaderView::kLongDistance, kvPOEorLongDistanceConfigModel::kLongDistance,
                            QStringLiteral("far_switch"), parent)
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingLongDistance"));
    resize(kLongFormWidth, kLongFormHeight);
    setWindowTitle(tr("Form"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pTableViewLongDist = namedChild<QTableView>(this, "m_pTableViewLongDist");
    verticalLayout->addWidget(m_pTableViewLongDist, 1);
    m_pBtnSave = new QPushButton(this);
    m_pBtnRefresh = new QPushButton(this);
    m_pLabInfo = namedChild<QLabel>(this, "m_pLabInfo");
    horizontalLayout = buttonRow(m_pBtnSave, m_pBtnRefresh, {m_pLabInfo}, kTallSpacerHeight);
    verticalLayout->addLayout(horizontalLayout);
    initTable(m_pTableViewLongDist, m_pBtnSave, m_pBtnRefresh);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingLongDistance::SaveLongDisInfo);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this]() {
        refreshPending = true;
        emit refreshLongDistance();
    });
}

kvRemoteSwitchSettingLongDistance::~kvRemoteSwitchSettingLongDistance() = default;

void kvRemoteSwitchSettingLongDistance::setPortLongDistanceinfo(QJsonObject reply)
{
    showRefreshNotice(refreshPending);
    readRows(reply, notUplink);
    showRows();
}

QJsonObject kvRemoteSwitchSettingLongDistance::getLongDistanceSaveInfo() const { return portSaveBody(savedPorts()); }

kvRemoteSwitchSettingPortIsolation::kvRemoteSwitchSettingPortIsolation(QWidget *parent)
    : kvSwitchOnOffPortPage(KvPortSwControlHeaderView::kIsolation, kvPOEorLongDistanceConfigModel::kIsolation,
                            QStringLiteral("port_isolate_switch"), parent)
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingPortIsolation"));
    resize(kIsolationFormWidth, kIsolationFormHeight);
    setWindowTitle(tr("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pLabInformation = namedChild<QLabel>(this, "m_pLabInformation");
    m_pLabInformation->setMinimumHeight(kInformationMinHeight);
    m_pLabInformation->setWordWrap(true);
    m_pLabInformation->setText(LoadStringFromID(kIdIsolationNote));
    gridLayout->addWidget(m_pLabInformation, 0, 0);
    m_pTabPortIsolation = namedChild<QTableView>(this, "m_pTabPortIsolation");
    gridLayout->addWidget(m_pTabPortIsolation, 1, 0);
    m_pBtnSave = new QPushButton(this);
    m_pBtnRefresh = new QPushButton(this);
    m_LabInfo = namedChild<QLabel>(this, "m_LabInfo");
    m_pLabInfo = namedChild<QLabel>(this, "m_pLabInfo");
    horizontalLayout = buttonRow(m_pBtnSave, m_pBtnRefresh, {m_LabInfo, m_pLabInfo}, kShortSpacerHeight);
    gridLayout->addLayout(horizontalLayout, 2, 0);
    initTable(m_pTabPortIsolation, m_pBtnSave, m_pBtnRefresh);
    // Set up like the mirroring table.
    m_pTabPortIsolation->horizontalHeader()->setMouseTracking(true);
    m_pTabPortIsolation->resizeColumnsToContents();
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingPortIsolation::SavePortIsolationInfo);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this]() {
        refreshPending = true;
        emit refreshPortIsolation();
    });
}

kvRemoteSwitchSettingPortIsolation::~kvRemoteSwitchSettingPortIsolation() = default;

void kvRemoteSwitchSettingPortIsolation::setPortIsolationConfiginfo(QJsonObject reply)
{
    showRefreshNotice(refreshPending);
    // The uplink ports are the ones named with a capital G.
    readRows(reply, [](const QJsonObject &port) {
        return !port.value(QStringLiteral("port_name")).toString().contains(QLatin1Char('G'), Qt::CaseSensitive);
    });
    showRows();
}

QJsonObject kvRemoteSwitchSettingPortIsolation::getPortIsolationSaveInfo() const
{
    return portSaveBody(savedPorts());
}
