#pragma once
// The port isolation page of the switch settings: isolation on or off per
// Ethernet port (ports named with "G" are not listed).
#include "kvSwitchOnOffPortPage.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;

class kvRemoteSwitchSettingPortIsolation : public kvSwitchOnOffPortPage {
    Q_OBJECT
public:
    explicit kvRemoteSwitchSettingPortIsolation(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingPortIsolation() override;

    void setPortIsolationConfiginfo(QJsonObject reply);
    QJsonObject getPortIsolationSaveInfo() const;

    QGridLayout *gridLayout = nullptr;
    QLabel *m_pLabInformation = nullptr;
    QTableView *m_pTabPortIsolation = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QLabel *m_LabInfo = nullptr;
    QLabel *m_pLabInfo = nullptr;

signals:
    void SavePortIsolationInfo();
    void refreshPortIsolation();
};
