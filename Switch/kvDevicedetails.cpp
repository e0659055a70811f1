#include "kvDevicedetails.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvPortStatistics.h"
#include "KvSwitchEnv.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvSwitchDevSimulation.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 25;
constexpr int kIdRunTime = 2566;
const char kStatusPath[] = "/API/switch/portConfig/status/Get";

QLabel *caption(QWidget *parent, int id, int minWidth = 0)
{
    auto *label = new QLabel(LoadStringFromID(id), parent);
    label->setMinimumSize(minWidth, kRowHeight);
    return label;
}

QLabel *legendIcon(QWidget *parent, const char *picture)
{
    auto *label = new QLabel(parent);
    const QPixmap pixmap(ResFun::GetPngResUrlByName(QLatin1String(picture)));
    label->setPixmap(pixmap.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    label->setFixedSize(20, 20);
    return label;
}

double powerValue(QString text)
{
    text.remove(QLatin1Char('W'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}
} // namespace

kvDevicedetails::kvDevicedetails(bool autoRefresh, QWidget *parent) : Widget_DialogBase(parent), m_autoRefresh(autoRefresh)
{
    buildForm();
    Init();
}

kvDevicedetails::~kvDevicedetails() { m_timer->stop(); }

void kvDevicedetails::buildForm()
{
    setObjectName(QStringLiteral("kvDevicedetails"));
    setMinimumSize(800, 600);
    resize(800, 677);
    auto *page = new QVBoxLayout(this);

    m_pGroBoxBaseInfo = new QGroupBox(this);
    auto *baseRow = new QHBoxLayout(m_pGroBoxBaseInfo);
    auto *baseGrid = new QGridLayout;
    m_pLabDeviceTypeN = caption(m_pGroBoxBaseInfo, 695, 100);
    m_pLabDeviceType = new QLabel(m_pGroBoxBaseInfo);
    m_pLabDeviceType->setMinimumSize(200, kRowHeight);
    m_pLabDeviceModeN = caption(m_pGroBoxBaseInfo, 1918);
    m_pLabDeviceMode = new QLabel(m_pGroBoxBaseInfo);
    m_pLabDeviceIPN = caption(m_pGroBoxBaseInfo, 1919);
    m_pLabDeviceIP = new QLabel(m_pGroBoxBaseInfo);
    for (QLabel *label : {m_pLabDeviceMode, m_pLabDeviceIP})
        label->setMinimumHeight(kRowHeight);
    baseGrid->addWidget(m_pLabDeviceTypeN, 0, 0);
    baseGrid->addWidget(m_pLabDeviceType, 0, 1);
    baseGrid->addWidget(m_pLabDeviceModeN, 1, 0);
    baseGrid->addWidget(m_pLabDeviceMode, 1, 1);
    baseGrid->addWidget(m_pLabDeviceIPN, 2, 0);
    baseGrid->addWidget(m_pLabDeviceIP, 2, 1);
    baseRow->addLayout(baseGrid);
    baseRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    page->addWidget(m_pGroBoxBaseInfo);

    m_pGroBoxDeviceUseInfo = new QGroupBox(this);
    m_pGroBoxDeviceUseInfo->setMinimumHeight(100);
    auto *useRow = new QHBoxLayout(m_pGroBoxDeviceUseInfo);
    auto *useGrid = new QGridLayout;
    m_pLabPOEPower = caption(m_pGroBoxDeviceUseInfo, 1920, 100);
    m_pProgressBarPOE = new QProgressBar(m_pGroBoxDeviceUseInfo);
    m_pLabPOEPercentage = new QLabel(m_pGroBoxDeviceUseInfo);
    m_pLabPOEPowerPeak = caption(m_pGroBoxDeviceUseInfo, 1921, 100);
    m_pProgressBarPOEPeak = new QProgressBar(m_pGroBoxDeviceUseInfo);
    m_pLabPOEPeakPercentage = new QLabel(m_pGroBoxDeviceUseInfo);
    m_pLabTimeN = caption(m_pGroBoxDeviceUseInfo, 2565, 100);
    m_pLabTime = new QLabel(m_pGroBoxDeviceUseInfo);
    for (QLabel *label : {m_pLabPOEPercentage, m_pLabPOEPeakPercentage})
        label->setMinimumSize(125, kRowHeight);
    for (QProgressBar *bar : {m_pProgressBarPOE, m_pProgressBarPOEPeak})
        bar->setMaximumHeight(10);
    useGrid->addWidget(m_pLabPOEPower, 0, 0);
    useGrid->addWidget(m_pProgressBarPOE, 0, 1);
    useGrid->addWidget(m_pLabPOEPercentage, 0, 2);
    useGrid->addWidget(m_pLabPOEPowerPeak, 1, 0);
    useGrid->addWidget(m_pProgressBarPOEPeak, 1, 1);
    useGrid->addWidget(m_pLabPOEPeakPercentage, 1, 2);
    useGrid->addWidget(m_pLabTimeN, 2, 0);
    useGrid->addWidget(m_pLabTime, 2, 1, 1, 2);
    useRow->addLayout(useGrid);
    useRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    page->addWidget(m_pGroBoxDeviceUseInfo);

    m_pGroBoxDevicePanelstu = new QGroupBox(this);
    auto *panelBox = new QVBoxLayout(m_pGroBoxDevicePanelstu);
    auto *legend = new QHBoxLayout;
    legend->addWidget(legendIcon(m_pGroBoxDevicePanelstu, "Switch/switchGray"));
    legend->addWidget(caption(m_pGroBoxDevicePanelstu, 1922, 100));
    legend->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const std::pair<const char *, int> states[] = {
        {"Switch/switch_red", 1}, {"Switch/switch_green", 156}, {"Switch/switch_gray", 1923}};
    for (const auto &state : states) {
        legend->addWidget(legendIcon(m_pGroBoxDevicePanelstu, state.first));
        legend->addWidget(caption(m_pGroBoxDevicePanelstu, state.second, 100));
    }
    panelBox->addLayout(legend);
    widget = new kvSwitchDevSimulation(m_pGroBoxDevicePanelstu);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(650, 100);
    panelBox->addWidget(widget);
    page->addWidget(m_pGroBoxDevicePanelstu);

    m_pGroBoxPortInfo = new QGroupBox(this);
    auto *portBox = new QVBoxLayout(m_pGroBoxPortInfo);
    tableWidget = new QTableWidget(m_pGroBoxPortInfo);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    portBox->addWidget(tableWidget);
    page->addWidget(m_pGroBoxPortInfo);
    page->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void kvDevicedetails::Init()
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &kvDevicedetails::getDevicedetails);
    if (m_autoRefresh)
        m_timer->start();
    else
        m_pGroBoxBaseInfo->hide();

    m_pGroBoxBaseInfo->setTitle(LoadStringFromID(1915));
    m_pGroBoxDeviceUseInfo->setTitle(LoadStringFromID(3265));
    m_pGroBoxDevicePanelstu->setTitle(LoadStringFromID(1917));
    m_pGroBoxPortInfo->setTitle(LoadStringFromID(1849));
    for (QProgressBar *bar : {m_pProgressBarPOE, m_pProgressBarPOEPeak}) {
        bar->setTextVisible(false);
        bar->setRange(0, 1);
    }
    m_pLabTimeN->hide();
    m_pLabTime->hide();

    tableWidget->setColumnCount(4);
    tableWidget->setHorizontalHeaderLabels(
        {LoadStringFromID(1924), LoadStringFromID(695), LoadStringFromID(1919), LoadStringFromID(1925)});
    setColumnWidths(100, 220);
    tableWidget->verticalHeader()->hide();
    tableWidget->horizontalHeader()->show();
    tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setShowGrid(true);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_pLabDeviceMode->hide();
    m_pLabDeviceModeN->hide();
}

void kvDevicedetails::InitDevice(DeviceIteminfo *device)
{
    if (!device)
        return;
    m_device = device;
    widget->setCurDev(device);
    switch (device->m_devSubType) {
    case kvSwitchPorts::kSwitch4Ports:
        widget->setCurSwitch(kvSwitchDevSimulation::kLayout4);
        break;
    case kvSwitchPorts::kSwitch8Ports:
        widget->setCurSwitch(kvSwitchDevSimulation::kLayout8);
        break;
    case kvSwitchPorts::kSwitch16Ports:
        widget->setMinimumHeight(160);
        widget->setCurSwitch(kvSwitchDevSimulation::kLayout16);
        break;
    default:
        break;
    }
    if (m_autoRefresh)
        connect(device, &DeviceIteminfo::sendSwitchStatusInfo, this, &kvDevicedetails::AnalyseStatusInfo,
                Qt::UniqueConnection);
}

void kvDevicedetails::getDevicedetails()
{
    if (!m_device || !m_device->m_httpObj)
        return;
    m_device->m_httpObj->postAPI(QLatin1String(kStatusPath), QJsonObject(), kvSwitchPorts::kMsgPortStatus,
                                 kRequestTimeoutSec, -1);
}

void kvDevicedetails::AnalyseStatusInfo(int msgType, QJsonObject reply, int result)
{
    const int status = kvSwitchPorts::httpStatus(reply);
    qDebug() << "kvDevicedetails::AnalyseStatusInfo" << msgType << result << status;
    if (status != kvSwitchPorts::kHttpOk || msgType != kvSwitchPorts::kMsgPortStatus)
        return;
    setColumnWidths(100, 100);
    if (m_device) {
        m_pLabDeviceType->setText(m_device->getDeviceType());
        m_pLabDeviceIP->setText(m_device->m_address);
        m_pLabDeviceMode->setText(m_device->m_equipmentType);
    }

    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    auto text = [&data](const char *key) { return data.value(QLatin1String(key)).toString(); };
    const QString poeMax = text("poe_max");
    const QString poePeak = text("poe_peak");
    const QString poeMin = text("poe_min");
    const QString poePower = text("poe_power");
    const QString sysTime = text("sys_time");
    if (!sysTime.isEmpty()) {
        m_pLabTimeN->show();
        m_pLabTime->show();
        m_pLabTime->setText(getRunTime(sysTime.toInt()));
    }
    m_pLabPOEPercentage->setText(poePower + QLatin1Char('/') + poeMax);
    m_pLabPOEPeakPercentage->setText(poePeak + QLatin1Char('/') + poeMax);
    const int low = int(powerValue(poeMin));
    const double max = powerValue(poeMax);
    const double power = powerValue(poePower);
    const double peak = powerValue(poePeak);
    for (QProgressBar *bar : {m_pProgressBarPOE, m_pProgressBarPOEPeak})
        bar->setRange(low, int(max));
    m_pProgressBarPOE->setValue(power >= max ? int(max) : int(power));
    m_pProgressBarPOEPeak->setValue(peak >= max ? int(max) : int(peak));

    const QJsonArray ports = data.value(QStringLiteral("port_info")).toArray();
    tableWidget->setRowCount(ports.size());
    const QMap<int, _PortdevInfo> topology =
        m_device ? KvSwitchEnv::getPortList(m_device->m_macAddr, int(m_device->m_channelNum)) : QMap<int, _PortdevInfo>();
    const int electric = electricPorts(widget->curSwitch());
    for (int row = 0; row < ports.size(); ++row) {
        const QJsonObject port = ports.at(row).toObject();
        const int n = port.value(QStringLiteral("index")).toInt();
        QString cells[4];
        cells[0] = n <= electric ? QStringLiteral("Eth%1").arg(n) : QStringLiteral("G%1").arg(n - electric);
        const int multi = port.value(QStringLiteral("multi_channel")).toInt();
        if (multi == 1) {
            cells[1] = getDevType(kvSwitchPorts::readU64(port.value(QStringLiteral("device_type"))), false);
            cells[2] = port.value(QStringLiteral("ip")).toString();
            cells[3] = port.value(QStringLiteral("alias")).toString();
        } else if (multi == 2 && topology.contains(n)) {
            const _PortdevInfo &found = topology[n];
            cells[1] = getDevType(found.nDevType, true);
            cells[2] = found.strIp;
            cells[3] = found.strName;
        }
        for (int column = 0; column < 4; ++column)
            tableWidget->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    setColumnWidths(100, 220);
    getPortAlarmStatus();
    if (m_autoRefresh) {
        m_timer->stop();
        m_timer->start();
    }
}

void kvDevicedetails::setColumnWidths(int narrow, int address)
{
    const int widths[] = {narrow, narrow, address};
    for (int column = 0; column < 3; ++column)
        tableWidget->setColumnWidth(column, widths[column]);
}

void kvDevicedetails::getPortAlarmStatus() { widget->setCurStatus({}); }

int kvDevicedetails::electricPorts(int panelModel)
{
    if (panelModel == kvSwitchDevSimulation::kLayout16)
        return 16;
    if (panelModel == kvSwitchDevSimulation::kLayout8)
        return 8;
    return 4;
}

QString kvDevicedetails::getRunTime(int seconds)
{
    constexpr int kMinute = 60;
    constexpr int kHour = 3600;
    constexpr int kDay = 86400;
    constexpr int kWeek = 604800;
    int weeks = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;
    int rest = seconds;
    if (seconds >= kMinute) {
        weeks = seconds / kWeek;
        days = (seconds % kWeek) / kDay;
        hours = (seconds % kDay) / kHour;
        minutes = (seconds % kHour) / kMinute;
        rest = seconds % kMinute;
    }
    return LoadStringFromID(kIdRunTime).arg(weeks).arg(days).arg(hours).arg(minutes).arg(rest);
}

QString kvDevicedetails::getDevType(quint64 code, bool fromPortList)
{
    if (!fromPortList)
        return kvSwitchPorts::devTypeText(code);
    switch (code) {
    case 1:
        return QStringLiteral("SWITCH");
    case 2:
        return QStringLiteral("NVR");
    case 3:
        return QStringLiteral("DVR");
    case 4:
        return QStringLiteral("IPC");
    case 5:
        return QStringLiteral("Unknown Switch");
    default:
        return QString();
    }
}
