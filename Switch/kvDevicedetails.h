#pragma once
// The details panel of one PoE switch: type and address, PoE power now and at
// its peak against the budget, run time, the drawn front panel and what is
// attached to each port. Standalone (auto-refresh) it asks the switch itself
// every 5 s; embedded in the status page it only shows the replies the page
// hands it.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QPointer>

class DeviceIteminfo;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTableWidget;
class QTimer;
class kvSwitchDevSimulation;

class kvDevicedetails : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 5000;
    static constexpr int kRequestTimeoutSec = 20;

    explicit kvDevicedetails(bool autoRefresh, QWidget *parent = nullptr);
    ~kvDevicedetails() override;

    void InitDevice(DeviceIteminfo *device);
    void getPortAlarmStatus();
    static QString getRunTime(int seconds);
    static QString getDevType(quint64 code, bool fromPortList);
    // Electric ports of a front-panel model: 16 for 2, 8 for 1, else 4.
    static int electricPorts(int panelModel);

    QGroupBox *m_pGroBoxBaseInfo = nullptr;
    QLabel *m_pLabDeviceTypeN = nullptr;
    QLabel *m_pLabDeviceType = nullptr;
    QLabel *m_pLabDeviceModeN = nullptr;
    QLabel *m_pLabDeviceMode = nullptr;
    QLabel *m_pLabDeviceIPN = nullptr;
    QLabel *m_pLabDeviceIP = nullptr;
    QGroupBox *m_pGroBoxDeviceUseInfo = nullptr;
    QLabel *m_pLabPOEPower = nullptr;
    QProgressBar *m_pProgressBarPOE = nullptr;
    QLabel *m_pLabPOEPercentage = nullptr;
    QLabel *m_pLabPOEPowerPeak = nullptr;
    QProgressBar *m_pProgressBarPOEPeak = nullptr;
    QLabel *m_pLabPOEPeakPercentage = nullptr;
    QLabel *m_pLabTimeN = nullptr;
    QLabel *m_pLabTime = nullptr;
    QGroupBox *m_pGroBoxDevicePanelstu = nullptr;
    kvSwitchDevSimulation *widget = nullptr;
    QGroupBox *m_pGroBoxPortInfo = nullptr;
    QTableWidget *tableWidget = nullptr;
    QTimer *refreshTimer() const { return m_timer; }

public slots:
    void AnalyseStatusInfo(int msgType, QJsonObject reply, int result);
    void getDevicedetails();

private:
    void buildForm();
    void Init();
    void setColumnWidths(int narrow, int address);

    bool m_autoRefresh = false;
    QPointer<DeviceIteminfo> m_device;
    QTimer *m_timer = nullptr;
};
