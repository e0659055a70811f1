#include "kvRemoteParameterSettingInfo.h"

#include "CXmlLanguage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kInfoLabelWidth = 180;
constexpr int kInfoLabelHeight = 24;
constexpr int kInfoEditWidth = 200;
constexpr int kInfoEditHeight = 24;
} // namespace

kvRemoteParameterSettingInfo::kvRemoteParameterSettingInfo(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvRemoteParameterSettingInfo"));
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    auto add = [&](QLabel *&label, QLineEdit *&edit) {
        label = new QLabel(this);
        label->setMinimumSize(kInfoLabelWidth, kInfoLabelHeight);
        edit = new QLineEdit(this);
        edit->setMinimumSize(kInfoEditWidth, kInfoEditHeight);
        edit->setReadOnly(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };
    add(m_pLabDeviceName, m_pLineDeviceName);
    add(m_pLabHardware, m_pLineHardware);
    add(m_pLabSoftware, m_pLineSoftware);
    add(m_pLabSerialNumber, m_pLineSerialNumber);
    add(m_pLabIpAddr, m_pLineIpAddr);
    add(m_pLabWebPort, m_pLineWebPort);
    add(m_pLabMACAddress, m_pLineMACAddress);
    grid->setRowStretch(row, 1);
    m_pLabInformation = new QLabel(this);
    outer->addLayout(grid, 0, 0);
    outer->addWidget(m_pLabInformation, 1, 0);
    init();
}

kvRemoteParameterSettingInfo::~kvRemoteParameterSettingInfo() { delete m_info; }

void kvRemoteParameterSettingInfo::init()
{
    m_pLabDeviceName->setText(LoadStringFromID(480));
    m_pLabHardware->setText(LoadStringFromID(1651));
    m_pLabSoftware->setText(LoadStringFromID(1652));
    m_pLabSerialNumber->setText(LoadStringFromID(1653));
    m_pLabIpAddr->setText(LoadStringFromID(727));
    m_pLabWebPort->setText(LoadStringFromID(1654));
    m_pLabMACAddress->setText(LoadStringFromID(710));
    m_pLabSerialNumber->hide();
    m_pLineSerialNumber->hide();
}

void kvRemoteParameterSettingInfo::setDeviceInfo(DeviceInfo *info)
{
    if (!info)
        return;
    if (info != m_info)
        delete m_info;
    m_info = info;
    m_pLineDeviceName->setText(info->DeviceName);
    m_pLineSoftware->setText(info->SoftwareVer);
    m_pLineHardware->setText(info->HardwareVer);
    m_pLineSerialNumber->setText(info->SerialNumberEX);
    m_pLineIpAddr->setText(info->IpAddr);
    m_pLineWebPort->setText(QString::number(info->WebPort));
    m_pLineMACAddress->setText(info->MacAddr);
}
