#pragma once
// The long-distance page of the switch settings: long-distance mode on or
// off per port (uplink ports are not listed).
#include "kvSwitchOnOffPortPage.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class kvRemoteSwitchSettingLongDistance : public kvSwitchOnOffPortPage {
    Q_OBJECT
public:
    explicit kvRemoteSwitchSettingLongDistance(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingLongDistance() override;

    void setPortLongDistanceinfo(QJsonObject reply);
    QJsonObject getLongDistanceSaveInfo() const;

    QVBoxLayout *verticalLayout = nullptr;
    QTableView *m_pTableViewLongDist = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QLabel *m_pLabInfo = nullptr;

signals:
    void SaveLongDisInfo();
    void refreshLongDistance();
};
