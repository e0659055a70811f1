#pragma once
// General page of the simplified remote settings: time zone, NTP or manual
// time, daylight saving and the device clock, which runs on the workstation
// from the values of the last record. Display only.
#include "kvRemoteParameterRecords.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class KvDateTimeEdit;
class KvXPComboBox;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTimer;
class kvBaseLineEdit;

class kvRemoteParameterSettingGeneral : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClockMs = 1000;

    explicit kvRemoteParameterSettingGeneral(QWidget *parent = nullptr);
    ~kvRemoteParameterSettingGeneral() override;

    void setCurSystemInfo(SysTemDateAndTime *info);
    void disableType(bool ntp);
    void buildTime();

    static const QStringList &timeZones();
    const SysTemDateAndTime *record() const { return m_info; }
    const QDateTime &deviceTime() const { return m_deviceTime; }
    QTimer *clockTimer() const { return m_clock; }

    QLabel *m_pLabTimeZone = nullptr;
    KvXPComboBox *m_pComTimeZone = nullptr;
    QCheckBox *m_pChkDayLight = nullptr;
    QRadioButton *m_pRdBtnNTP = nullptr;
    QLabel *m_pLabServerAddress = nullptr;
    kvBaseLineEdit *m_pLineServer = nullptr;
    QRadioButton *m_pRdBtnManual = nullptr;
    QLabel *m_pLabDeviceDate = nullptr;
    KvDateTimeEdit *m_pDTedDate = nullptr;
    QLabel *m_pLabDeviceTime = nullptr;
    QTimeEdit *m_pTedTime = nullptr;
    QCheckBox *m_pChkUsePCTime = nullptr;
    QLabel *m_pLabInformation = nullptr;

private:
    void init();
    void CreateConnect();
    void tick();

    SysTemDateAndTime *m_info = nullptr;
    QDateTime m_deviceTime;
    QTimer *m_clock = nullptr;
};
