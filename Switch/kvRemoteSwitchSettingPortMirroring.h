#pragma once
// The port mirroring page of the switch settings: mirroring on or off, the
// destination port that receives the copies, the mirror direction, and per
// port whether its traffic is mirrored. The destination's own row is hidden.
#include "kvSwitchOnOffPortPage.h"

class KvAlarmConfigBtn;
class KvXPComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;

class kvRemoteSwitchSettingPortMirroring : public kvSwitchOnOffPortPage {
    Q_OBJECT
public:
    explicit kvRemoteSwitchSettingPortMirroring(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingPortMirroring() override;

    void setPortMirroringinfo(QJsonObject reply);
    QJsonObject getPortMirroringSaveInfo() const;

    QGridLayout *gridLayout_2 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_pLabPortMirroring = nullptr;
    KvAlarmConfigBtn *m_pWidMirroring = nullptr;
    QLabel *m_pLabSwitchPort = nullptr;
    KvXPComboBox *m_pComPortMirroring = nullptr;
    QLabel *m_pLabMirrorDirection = nullptr;
    KvXPComboBox *m_pComMirrorDirection = nullptr;
    QTableView *m_pTabPortMirroring = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QLabel *m_LabInfo = nullptr;
    QLabel *m_pLabInfo = nullptr;

signals:
    void refreshPortMirroring();
    void SavePortMirroringInfo();

public slots:
    void MirroringstatusChange(bool on);
    void setChangeTable(int row);

private:
    void buildForm();
    void Init();
    void addDirections();
};
