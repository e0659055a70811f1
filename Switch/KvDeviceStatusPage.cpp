#include "KvDeviceStatusPage.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDeviceHealthModel.h"
#include "KvXPComboBox.h"
#include "httpObj.h"
#include "kvDevStatusModel.h"
#include "kvDevicedetails.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char kInfoPath[] = "/API/switch/portConfig/info/Get";
const char kStatusGetPath[] = "/API/switch/portConfig/status/Get";
const char kClearPath[] = "/API/switch/portConfig/status/Clear";
constexpr int kListTextRole = Qt::UserRole + 1;
constexpr int kMsPerSecond = 1000;
} // namespace

kvDeviceStatusDelegate::kvDeviceStatusDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void kvDeviceStatusDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QString text = index.data(kListTextRole).toString();
    const QRect bounds = painter->fontMetrics().boundingRect(text);
    painter->drawText(QPoint(row.left() + 20, row.bottom() + 1 - (row.height() - bounds.height()) / 2), text);
    if (index.row() == m_nPressRow) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
        painter->drawRect(QRect(QPoint(row.left(), row.top()), QPoint(row.left() + 3, row.bottom())));
    }
    painter->restore();
}

QSize kvDeviceStatusDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return QSize(210, 30); }

bool kvDeviceStatusDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos()))
        return true;
    const QModelIndex old = model->index(m_nPressRow, 0);
    emit model->dataChanged(old, old, {});
    m_nPressRow = index.row();
    emit sendPressRowSig(m_nPressRow);
    return true;
}

KvDeviceStatusPage::KvDeviceStatusPage(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent), m_pDevice(device)
{
    buildForm();
    Init();
    CreateConnect();
}

KvDeviceStatusPage::~KvDeviceStatusPage() = default;

void KvDeviceStatusPage::buildForm()
{
    resize(1250, 600);
    setMinimumSize(1250, 600);
    setMaximumSize(1350, 600);
    auto *grid = new QGridLayout(this);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_StatusListview = new QListView(this);
    m_StatusListview->setObjectName(QStringLiteral("m_StatusListview"));
    m_StatusListview->setMinimumWidth(200);
    auto *stackBox = new QVBoxLayout;
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumWidth(800);
    stackBox->addWidget(stackedWidget);
    row->addWidget(m_StatusListview, 1);
    row->addLayout(stackBox, 4);
    grid->addLayout(row, 0, 0);

    m_DeviceStatusWidget = new kvDevicedetails(false, nullptr);
    stackedWidget->addWidget(m_DeviceStatusWidget);

    auto *portPage = new QWidget;
    portPage->setObjectName(QStringLiteral("m_PortStatusWidget"));
    auto *portGrid = new QGridLayout(portPage);
    portGrid->setObjectName(QStringLiteral("gridLayout_4"));
    m_portStatusTable = new QTableView(portPage);
    m_portStatusTable->setObjectName(QStringLiteral("m_portStatusTable"));
    portGrid->addWidget(m_portStatusTable, 0, 0);
    stackedWidget->addWidget(portPage);

    auto *statisticsPage = new QWidget;
    statisticsPage->setObjectName(QStringLiteral("m_PortStatisticsWidget"));
    auto *statisticsGrid = new QGridLayout(statisticsPage);
    statisticsGrid->setObjectName(QStringLiteral("gridLayout_2"));
    auto *bar = new QHBoxLayout;
    label = new QLabel(statisticsPage);
    label->setObjectName(QStringLiteral("label"));
    comboBox = new KvXPComboBox(statisticsPage);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setMinimumSize(100, 35);
    m_btnrefresh = new QPushButton(statisticsPage);
    m_btnEmpty = new QPushButton(statisticsPage);
    bar->addWidget(label);
    bar->addWidget(comboBox);
    bar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(m_btnrefresh);
    bar->addWidget(m_btnEmpty);
    statisticsGrid->addLayout(bar, 0, 0);
    m_pStatisticsTable = new QTableView(statisticsPage);
    m_pStatisticsTable->setObjectName(QStringLiteral("m_pStatisticsTable"));
    statisticsGrid->addWidget(m_pStatisticsTable, 1, 0);
    stackedWidget->addWidget(statisticsPage);

    auto *poePage = new QWidget;
    poePage->setObjectName(QStringLiteral("m_POEPortStatusWidget"));
    auto *poeGrid = new QGridLayout(poePage);
    poeGrid->setObjectName(QStringLiteral("gridLayout_3"));
    m_pPoeStatusTable = new QTableView(poePage);
    m_pPoeStatusTable->setObjectName(QStringLiteral("m_pPoeStatusTable"));
    poeGrid->addWidget(m_pPoeStatusTable, 0, 0);
    stackedWidget->addWidget(poePage);
}

void KvDeviceStatusPage::setUpTable(QTableView *table, kvDevStatusModel *model, const QList<int> &widths)
{
    table->verticalHeader()->hide();
    auto *header = new QHeaderView(Qt::Horizontal, table);
    table->setHorizontalHeader(header);
    header->setStretchLastSection(true);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setMouseTracking(true);
    table->setModel(model);
    table->setItemDelegate(new QStyledItemDelegate(this));
    // The given widths. A port's counters run to many digits in every row:
    // where a column is narrower than its entries they would be cut in
    // every row and none could be read, so it widens to them; titles keep
    // the given widths.
    auto fit = [table, header, model, widths]() {
        for (int column = 0; column < model->columnCount(); ++column) {
            const int wanted = column < widths.size() ? widths.at(column) : header->defaultSectionSize();
            table->setColumnWidth(column, qMax(wanted, static_cast<QAbstractItemView *>(table)->sizeHintForColumn(column)));
        }
    };
    fit();
    connect(model, &QAbstractItemModel::modelReset, table, fit);
}

void KvDeviceStatusPage::Init()
{
    label->setText(LoadStringFromID(1926));
    for (int seconds : {5, 10, 20})
        comboBox->addItem(QIcon(), QStringLiteral("%1s").arg(seconds), seconds);
    comboBox->setCurrentIndex(1);
    m_pRefreshTimer = new QTimer(this);
    m_btnrefresh->setText(LoadStringFromID(1231));
    m_btnEmpty->setText(LoadStringFromID(969));
    m_btnrefresh->setObjectName(QStringLiteral("tablebtn"));
    m_btnEmpty->setObjectName(QStringLiteral("tablebtn"));

    m_pListModel = new kvDeviceStatusModel(this);
    m_StatusListview->setModel(m_pListModel);
    m_pDelegate = new kvDeviceStatusDelegate(this);
    m_StatusListview->setItemDelegate(m_pDelegate);

    m_pPortStatusModel = new kvDevStatusModel(kvDevStatusModel::kPortState, this);
    const quint64 code = m_pDevice ? m_pDevice->m_devSubType : 0;
    const bool messagesOnly = m_pDevice && (code == kvSwitchPorts::kSwitch16Ports || code == kvSwitchPorts::kSwitch4Ports);
    m_pStatisticsModel = new kvDevStatusModel(messagesOnly ? kvDevStatusModel::kMessages : kvDevStatusModel::kTraffic, this);
    m_pPoeModel = new kvDevStatusModel(kvDevStatusModel::kPoe, this);
    setUpTable(m_portStatusTable, m_pPortStatusModel, {100, 100, 100});
    setUpTable(m_pStatisticsTable, m_pStatisticsModel, {85, 85, 110, 120, 130});
    setUpTable(m_pPoeStatusTable, m_pPoeModel, {100, 100});

    m_DeviceStatusWidget->InitDevice(m_pDevice);
    stackedWidget->setCurrentIndex(0);
    GetDevStatusInfo();
}

void KvDeviceStatusPage::CreateConnect()
{
    connect(m_pDelegate, &kvDeviceStatusDelegate::sendPressRowSig, this, &KvDeviceStatusPage::SwitchDevInfoPage);
    if (m_pDevice) {
        connect(m_pDevice, &DeviceIteminfo::sendSwitchStatusInfo, this, &KvDeviceStatusPage::AnalyseStatusInfo);
        connect(m_pDevice, &DeviceIteminfo::sendSwitchRemoteSetting, this, &KvDeviceStatusPage::AnalyseStatusInfo);
    }
    connect(m_btnrefresh, &QPushButton::clicked, this, &KvDeviceStatusPage::GetDevStatusInfo);
    connect(m_btnEmpty, &QPushButton::clicked, this, &KvDeviceStatusPage::clearData);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &KvDeviceStatusPage::GetDevStatusInfo);
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvDeviceStatusPage::SwitchRefreshTime);
}

void KvDeviceStatusPage::GetDevStatusInfo()
{
    m_nReplyCount = 0;
    if (!m_pDevice || !m_pDevice->m_httpObj)
        return;
    m_pDevice->m_httpObj->postAPI(QLatin1String(kStatusGetPath), QJsonObject(), kvSwitchPorts::kMsgPortStatus,
                                  kRequestTimeoutSec, -1);
    m_pDevice->m_httpObj->postAPI(QLatin1String(kInfoPath), QJsonObject(), kvSwitchPorts::kMsgPortInfo,
                                  kRequestTimeoutSec, -1);
}

void KvDeviceStatusPage::AnalyseStatusInfo(int index, QJsonObject obj, int res)
{
    const int status = kvSwitchPorts::httpStatus(obj);
    qDebug() << "AnalyseStatusInfo" << index << res << status;
    if (status != kvSwitchPorts::kHttpOk)
        return;
    if (index == kvSwitchPorts::kMsgPortInfo) {
        ++m_nReplyCount;
        kvSwitchPorts::mergePortInfo(m_mapPortStatistics, obj);
    } else if (index == kvSwitchPorts::kMsgPortStatus) {
        m_DeviceStatusWidget->AnalyseStatusInfo(index, obj, res);
        ++m_nReplyCount;
        kvSwitchPorts::mergePortStatus(m_mapPortStatistics, obj);
    }
    if (m_nReplyCount == kRepliesPerPoll) {
        m_pPoeModel->AddStatusInfo(m_mapPortStatistics);
        m_pPortStatusModel->AddStatusInfo(m_mapPortStatistics);
        m_pStatisticsModel->AddStatusInfo(m_mapPortStatistics);
        restartTimer();
    }
}

void KvDeviceStatusPage::restartTimer()
{
    m_pRefreshTimer->stop();
    m_pRefreshTimer->start(comboBox->currentData().toInt() * kMsPerSecond);
}

void KvDeviceStatusPage::SwitchRefreshTime(int) { restartTimer(); }

void KvDeviceStatusPage::ClearPortStatus()
{
    if (!m_pDevice || !m_pDevice->m_httpObj)
        return;
    m_pDevice->m_httpObj->postAPI(QLatin1String(kClearPath), QJsonObject(), kvSwitchPorts::kMsgClearStatistics,
                                  kRequestTimeoutSec, -1);
}

void KvDeviceStatusPage::clearData()
{
    ClearPortStatus();
    kvSwitchPorts::clearCounters(m_mapPortStatistics);
    m_pStatisticsModel->AddStatusInfo(m_mapPortStatistics);
}

void KvDeviceStatusPage::SwitchDevInfoPage(int Row)
{
    qDebug() << "SwitchDevInfoPage" << "ROW::" << Row;
    stackedWidget->setCurrentIndex(Row);
}
