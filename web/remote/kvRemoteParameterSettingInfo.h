#pragma once
// Information page of the simplified remote settings: read-only device facts.
#include "kvRemoteParameterRecords.h"

#include <QWidget>

class QLabel;
class QLineEdit;

class kvRemoteParameterSettingInfo : public QWidget {
    Q_OBJECT
public:
    explicit kvRemoteParameterSettingInfo(QWidget *parent = nullptr);
    ~kvRemoteParameterSettingInfo() override;

    void setDeviceInfo(DeviceInfo *info);
    DeviceInfo *getDeviceInfo() const { return m_info; }

    QLabel *m_pLabDeviceName = nullptr;
    QLineEdit *m_pLineDeviceName = nullptr;
    QLabel *m_pLabHardware = nullptr;
    QLineEdit *m_pLineHardware = nullptr;
    QLabel *m_pLabSoftware = nullptr;
    QLineEdit *m_pLineSoftware = nullptr;
    QLabel *m_pLabSerialNumber = nullptr;
    QLineEdit *m_pLineSerialNumber = nullptr;
    QLabel *m_pLabIpAddr = nullptr;
    QLineEdit *m_pLineIpAddr = nullptr;
    QLabel *m_pLabWebPort = nullptr;
    QLineEdit *m_pLineWebPort = nullptr;
    QLabel *m_pLabMACAddress = nullptr;
    QLineEdit *m_pLineMACAddress = nullptr;
    QLabel *m_pLabInformation = nullptr;

private:
    void init();

    DeviceInfo *m_info = nullptr;
};
