#pragma once
// The PoE page of the switch settings: PoE power on or off per port (uplink
// ports are not listed).
#include "kvSwitchOnOffPortPage.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;

class kvRemoteSwitchSettingPOEportConfig : public kvSwitchOnOffPortPage {
    Q_OBJECT
public:
    explicit kvRemoteSwitchSettingPOEportConfig(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingPOEportConfig() override;

    void setPortPOEportConfiginfo(QJsonObject reply);
    QJsonObject getPOEportConfigSaveInfo() const;

    QGridLayout *gridLayout = nullptr;
    QTableView *m_pTableViewPOE = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QLabel *m_LabInfo = nullptr;
    QLabel *m_pLabInfo = nullptr;

signals:
    void SavePOEportInfo();
    void refreshPOEPort();
};
