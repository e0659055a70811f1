#include "kvRemoteParameterSettingGeneral.h"

#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>

#include "KvClock.h"

namespace {
constexpr int kGeneralLabelWidth = 180;
constexpr int kGeneralLabelHeight = 24;
constexpr int kGeneralFieldHeight = 35;
constexpr int kGeneralZoneWidth = 250;
} // namespace

kvRemoteParameterSettingGeneral::kvRemoteParameterSettingGeneral(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvRemoteParameterSettingGeneral"));
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    auto *grid = new QGridLayout;
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(kGeneralLabelWidth, kGeneralLabelHeight);
        return l;
    };
    m_pLabTimeZone = label("m_pLabTimeZone");
    m_pComTimeZone = new KvXPComboBox(this);
    m_pComTimeZone->setMinimumSize(kGeneralZoneWidth, kGeneralFieldHeight);
    m_pChkDayLight = new QCheckBox(this);
    m_pRdBtnNTP = new QRadioButton(this);
    m_pLabServerAddress = label("m_pLabServerAddress");
    m_pLineServer = new kvBaseLineEdit(this);
    m_pLineServer->setMinimumHeight(kGeneralFieldHeight);
    m_pRdBtnManual = new QRadioButton(this);
    m_pLabDeviceDate = label("m_pLabDeviceDate");
    m_pDTedDate = new KvDateTimeEdit(this);
    m_pDTedDate->setMinimumHeight(kGeneralFieldHeight);
    m_pLabDeviceTime = label("m_pLabDeviceTime");
    m_pTedTime = new QTimeEdit(this);
    m_pTedTime->setMinimumHeight(kGeneralFieldHeight);
    m_pChkUsePCTime = new QCheckBox(this);
    grid->addWidget(m_pLabTimeZone, 0, 0);
    grid->addWidget(m_pComTimeZone, 0, 1, 1, 2);
    grid->addWidget(m_pChkDayLight, 1, 0, 1, 3);
    grid->addWidget(m_pRdBtnNTP, 2, 0, 1, 3);
    grid->addWidget(m_pLabServerAddress, 3, 0);
    grid->addWidget(m_pLineServer, 3, 1, 1, 2);
    grid->addWidget(m_pRdBtnManual, 4, 0, 1, 3);
    grid->addWidget(m_pLabDeviceDate, 5, 0);
    grid->addWidget(m_pDTedDate, 5, 1, 1, 2);
    grid->addWidget(m_pLabDeviceTime, 6, 0);
    grid->addWidget(m_pTedTime, 6, 1);
    grid->addWidget(m_pChkUsePCTime, 6, 2);
    grid->setRowStretch(7, 1);
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    outer->addLayout(grid, 0, 0);
    outer->addWidget(m_pLabInformation, 1, 0);
    init();
    CreateConnect();
}

kvRemoteParameterSettingGeneral::~kvRemoteParameterSettingGeneral() { delete m_info; }

const QStringList &kvRemoteParameterSettingGeneral::timeZones()
{
    static const QStringList zones{
        "CST-12:00", "CST-11:00", "CST-10:00", "CST-9:00", "CST-8:00", "CST-7:00", "CST-6:00",
        "CST-5:00",  "CST-4:30",  "CST-4:00",  "CST-3:30", "CST-3:00", "CST-2:00", "CST-1:00",
        "CST+0:00",  "CST+1:00",  "CST+2:00",  "CST+3:00", "CST+3:30", "CST+4:00", "CST+4:30",
        "CST+5:00",  "CST+5:30",  "CST+5:45",  "CST+6:00", "CST+6:30", "CST+7:00", "CST+8:00",
        "CST+9:00",  "CST+9:30",  "CST+10:00", "CST+11:00", "CST+12:00", "CST+13:00"};
    return zones;
}

void kvRemoteParameterSettingGeneral::init()
{
    m_pLabTimeZone->setText(QStringLiteral("Time Zone"));
    m_pChkDayLight->setText(QStringLiteral("Daylight Saveing Time"));
    m_pRdBtnNTP->setText(QStringLiteral("NTP"));
    m_pLabServerAddress->setText(QStringLiteral("Server Address"));
    m_pRdBtnManual->setText(QStringLiteral("Manual"));
    m_pLabDeviceDate->setText(QStringLiteral("Device Date"));
    m_pLabDeviceTime->setText(QStringLiteral("Device Time"));
    m_pChkUsePCTime->setText(QStringLiteral("Use PC time"));
    m_pLabInformation->setText(QStringLiteral("General:Configuring general system settings(e.g.time and date)"));
    m_pDTedDate->setonlydate(true);
    m_pDTedDate->setLocale(QLocale(QLocale::English));
    m_clock = new QTimer(this);
    m_clock->setInterval(kv::scaledMs(kClockMs));
    m_pComTimeZone->addItems(timeZones());
}

void kvRemoteParameterSettingGeneral::CreateConnect()
{
    connect(m_pRdBtnNTP, &QRadioButton::clicked, this, [this](bool checked) { disableType(checked); });
    connect(m_pRdBtnManual, &QRadioButton::clicked, this, [this](bool checked) { disableType(!checked); });
    connect(m_clock, &QTimer::timeout, this, &kvRemoteParameterSettingGeneral::tick);
}

void kvRemoteParameterSettingGeneral::disableType(bool ntp)
{
    m_pTedTime->setEnabled(!ntp);
    m_pDTedDate->setEnabled(!ntp);
    m_pChkUsePCTime->setEnabled(!ntp);
    m_pLineServer->setEnabled(ntp);
}

void kvRemoteParameterSettingGeneral::setCurSystemInfo(SysTemDateAndTime *info)
{
    if (!info)
        return;
    if (info != m_info)
        delete m_info;
    m_info = info;
    const int zone = m_pComTimeZone->findText(info->TimeZone, Qt::MatchExactly);
    if (zone >= 0)
        m_pComTimeZone->setCurrentIndex(zone);
    m_pLineServer->setText(info->NTPServer);
    const bool ntp = info->DateTimeType != 0;
    m_pRdBtnNTP->setChecked(ntp);
    m_pRdBtnManual->setChecked(!ntp);
    disableType(ntp);
    m_pChkDayLight->setChecked(info->DaylightSavings != 0);
    m_pChkUsePCTime->setChecked(info->SyncTime != 0);
    buildTime();
}

void kvRemoteParameterSettingGeneral::buildTime()
{
    if (!m_info)
        return;
    const QDate date(m_info->Year, m_info->Month, m_info->Day);
    const QTime time(m_info->Hour, m_info->Minute, m_info->Second);
    m_deviceTime = date.isValid() && time.isValid() ? QDateTime(date, time, Qt::LocalTime) : QDateTime();
    m_clock->start();
}

void kvRemoteParameterSettingGeneral::tick()
{
    if (m_deviceTime.isNull() || !m_deviceTime.isValid())
        return;
    m_deviceTime = m_deviceTime.addSecs(1);
    m_pDTedDate->setDate(m_deviceTime.date());
    m_pTedTime->setTime(m_deviceTime.time());
}
