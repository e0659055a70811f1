/*
 * Shows the switch's ports in an editable table and turns the edited rows back into a save
 * request. A configuration reply enters through setPortAttriconfiginfo, which converts each port
 * to a _DevPortInfo and loads the model; cell edits and header menu choices then change the model.
 * getAttriConfigSaveInfo reads the model and undoes the rate conversion made on loading, so the
 * two conversions must be kept as a pair. Save and Refresh do no network work here: they emit
 * signals for the owner to act on.
 */
#include "kvRemoteSwitchSettingAttriConfig.h"

#include "KvPortSwControlHeaderView.h"
#include "kvSwitchPortTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>

#include <initializer_list>

using namespace kvswitchports;

namespace {
constexpr int kAttriFormWidth = 684;
constexpr int kAttriFormHeight = 643;
constexpr int kAttriSpacerWidth = 40;
constexpr int kAttriSpacerHeight = 20;
} // namespace

kvRemoteSwitchSettingAttriConfig::kvRemoteSwitchSettingAttriConfig(QWidget *parent) : QWidget(parent)
{
    buildForm();
    // Init creates the header and model that the connection at the end of this constructor needs,
    // so it has to run before it.
    Init();
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingAttriConfig::SaveAttriConfigInfo);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this]() {
        // Set before the signal, because a directly connected slot runs inside the emit and may
        // already lead to the next reply.
        refreshPending = true;
        emit refreshAttriConfig();
    });
    connect(m_header, &KvPortSwControlHeaderView::ChangeSwStateSig, m_model, &kvPropertyConfigModel::setBatchdropdown);
}

kvRemoteSwitchSettingAttriConfig::~kvRemoteSwitchSettingAttriConfig() = default;

void kvRemoteSwitchSettingAttriConfig::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingAttriConfig"));
    resize(kAttriFormWidth, kAttriFormHeight);
    setWindowTitle(tr("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pTableViewAttri = new QTableView(this);
    m_pTableViewAttri->setObjectName(QStringLiteral("m_pTableViewAttri"));
    gridLayout->addWidget(m_pTableViewAttri, 0, 0);
    // The table row takes the spare height, so the button row keeps its natural size.
    gridLayout->setRowStretch(0, 1);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pBtnSave = new QPushButton(this);
    m_pBtnRefresh = new QPushButton(this);
    m_pLabInfo = new QLabel(this);
    m_pLabInfo->setObjectName(QStringLiteral("m_pLabInfo"));
    horizontalLayout->addWidget(m_pBtnSave);
    horizontalLayout->addWidget(m_pBtnRefresh);
    horizontalLayout->addWidget(m_pLabInfo);
    // The expanding spacer takes the spare width and keeps the buttons and the notice label at the
    // left.
    horizontalLayout->addItem(
        new QSpacerItem(kAttriSpacerWidth, kAttriSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 1, 0);
}

void kvRemoteSwitchSettingAttriConfig::Init()
{
    setupPageButtons(m_pBtnSave, m_pBtnRefresh);
    m_header = new KvPortSwControlHeaderView(KvPortSwControlHeaderView::kAttributes, Qt::Horizontal);
    m_model = new kvPropertyConfigModel(this);
    m_delegate = new kvPropertyConfigDelegate(this);
    setupPortTable(m_pTableViewAttri, m_header, m_model, m_delegate);
    // The delegate does not write to the model itself; its choice arrives here and is stored under
    // kValueRole.
    connect(m_delegate, &kvPropertyConfigDelegate::changeSetdata, this,
            [this](const QModelIndex &index, int choice) { m_model->setData(index, choice, kValueRole); });
}

// Replaces the whole table with the ports of a reply. A field absent from a port reads as 0, false
// or an empty string.
void kvRemoteSwitchSettingAttriConfig::setPortAttriconfiginfo(QJsonObject reply)
{
    showRefreshNotice(refreshPending);
    m_ports.clear();
    for (const QJsonValue &value : replyPorts(reply)) {
        const QJsonObject port = value.toObject();
        _DevPortInfo info;
        info.portCategory = port.value(QStringLiteral("port_category")).toString();
        info.index = port.value(QStringLiteral("index")).toInt();
        info.portName = port.value(QStringLiteral("port_name")).toString();
        const int rate = port.value(QStringLiteral("port_rate")).toInt();
        info.duplex = port.value(QStringLiteral("port_duplex")).toInt();
        info.flowControl = port.value(QStringLiteral("flow_ctrl")).toBool();
        info.portSwitch = port.value(QStringLiteral("port_switch")).toBool();
        info.bandwidth = port.value(QStringLiteral("bandwidth")).toInt();
        // An uplink port has no 10M choice: its list position is one below the wire value.
        info.rate = rate > 0 && info.isUplink() ? rate - 1 : rate;
        m_ports << info;
    }
    // Five ports pass true and nine pass false; an empty reply also passes true.
    m_header->setPortCount(m_ports.size() < kFewPortsBelow);
    m_model->addPortInfo(m_ports);
    // Comes after addPortInfo, since editors can be opened just for rows that exist.
    openRowEditors(m_pTableViewAttri,
                   {kvPropertyConfigModel::kColRate, kvPropertyConfigModel::kColDuplex,
                    kvPropertyConfigModel::kColFlowControl, kvPropertyConfigModel::kColPortSwitch});
}

// Builds the save body from the model's rows, not from m_ports, because edits are written to the
// model. Name, category and bandwidth are not sent.
QJsonObject kvRemoteSwitchSettingAttriConfig::getAttriConfigSaveInfo() const
{
    QJsonArray ports;
    for (const _DevPortInfo &port : m_model->rows()) {
        // Reverses the shift made on loading: an uplink rate of 3 in the reply is held as 2 and
        // sent as 3 again. Rate 0 passes unchanged in both directions.
        const int rate = port.rate > 0 && port.isUplink() ? port.rate + 1 : port.rate;
        ports.append(QJsonObject{{QStringLiteral("index"), port.index},
                                 {QStringLiteral("port_rate"), rate},
                                 {QStringLiteral("port_duplex"), port.duplex},
                                 {QStringLiteral("flow_ctrl"), port.flowControl},
                                 {QStringLiteral("port_switch"), port.portSwitch}});
    }
    return portSaveBody(ports);
}

void kvRemoteSwitchSettingAttriConfig::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int sections = m_header->count();
    const int width = m_pTableViewAttri->width();
    for (int column = 0; column < sections; ++column) {
        // The remaining columns share the width by the count of all sections: at width 700 with 6
        // sections each gets (700 - 100) / 6 = 100.
        int w = sections > 0 ? (width - kNameColumnWidth) / sections : 0;
        if (column == kvPropertyConfigModel::kColName)
            w = kNameColumnWidth;
        else if (column <= kvPropertyConfigModel::kColDuplex)
            w = kChoiceColumnWidth;
        m_pTableViewAttri->setColumnWidth(column, w);
    }
}
