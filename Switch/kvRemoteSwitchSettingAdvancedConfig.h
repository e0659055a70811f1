#pragma once
// The advanced settings page of the 16-port switch: storm control, link
// aggregation, IGMP and 802.1Q VLAN switches, the switch's VLANs (added,
// changed and deleted through the VLAN editor, each change sent at once) and
// the port PVIDs. Every change becomes a whole request body handed to the
// settings window through SaveAdvanceConfigInfo.
#include "kvVlanRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class DeviceIteminfo;
class KvAlarmConfigBtn;
class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class kvBaseLineEdit;
class kvRemoteVlanDelegate;
class kvRemoteVlanModel;
class kvRemoteVlanPortDelegate;
class kvRemoteVlanPortModel;

class kvRemoteSwitchSettingAdvancedConfig : public QWidget {
    Q_OBJECT
public:
    enum ChangeType { kAdded = 0, kModified = 1, kDeleted = 2 };
    enum Tab { kVlanTab = 0, kPvidTab = 1 };
    // Group ids of the switch's VLANs run up to this; beyond it a free one from 1 to 30 is reused.
    static constexpr int kMaxGroupId = 31;
    static constexpr int kLastReusedGroupId = 30;
    static constexpr int kDefaultVlanId = 1;

    explicit kvRemoteSwitchSettingAdvancedConfig(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingAdvancedConfig() override;

    void setCurAdvanceConfig(QJsonObject reply, DeviceIteminfo *device);
    int getGroupID() const;
    void updataModel();

    const QList<VlanStruct> &vlans() const { return vlanList; }
    const QJsonArray &members() const { return vlanMember; }
    const QJsonArray &pvids() const { return portAttrs; }
    const QList<PVIDstruct> &pvidRows() const { return pvidList; }
    const QList<int> &vlanChoices() const { return vlanIds; }
    DeviceIteminfo *device() const { return m_device; }
    kvRemoteVlanModel *vlanModel() const { return m_vlanModel; }
    kvRemoteVlanDelegate *vlanDelegate() const { return m_vlanDelegate; }
    kvRemoteVlanPortModel *portModel() const { return m_portModel; }
    kvRemoteVlanPortDelegate *portDelegate() const { return m_portDelegate; }
    QAction *searchButton() const { return searchAction; }

    QGridLayout *gridLayout = nullptr;
    QLabel *m_pLabStromSwitch = nullptr;
    KvAlarmConfigBtn *m_pWidStrom = nullptr;
    QLabel *m_pLabAggregation = nullptr;
    KvAlarmConfigBtn *m_pWidAggregation = nullptr;
    QLabel *m_pLabIgmpSwitch = nullptr;
    KvAlarmConfigBtn *m_pWidIgmp = nullptr;
    QLabel *m_pLabVlan = nullptr;
    KvAlarmConfigBtn *m_pWidVlan = nullptr;
    QFrame *line = nullptr;
    QTabWidget *tabWidget = nullptr;
    QPushButton *m_pBtnAddVlan = nullptr;
    QTableView *m_tableViewVlan = nullptr;
    QLabel *m_pLabSearch = nullptr;
    kvBaseLineEdit *m_pLineSearch = nullptr;
    QTableView *m_tableViewPort = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QLabel *m_pLabInfo = nullptr;

signals:
    void SaveAdvanceConfigInfo(QJsonObject obj);
    void refreshAdvanceConfig();

public slots:
    void enableVlan(bool vlan);
    void setDisableVlan(bool b);
    void saveAdvanceConfig();
    void ModifyVlanID(int row);
    void deleteVlanID(int row);
    void AddVlanID();
    void searchPVID();
    void changePVIDSLOT(PVIDstruct pvid);
    void kvRefreshPVID(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void Init();
    void CreateConnect();
    void saveAdvanceConfig(int changeType, QJsonArray arrayobj);
    QJsonObject switchValues() const;
    void rebuildPvidList();
    void sizePvidColumns();
    // Runs the VLAN editor for a VLAN; true when the operator saved.
    bool runEditor(const VlanStruct &vlan, QJsonArray *members, QJsonArray *pvidsBack, int *id, QString *name);
    static QString separatorSheet();

    DeviceIteminfo *m_device = nullptr; // not owned
    kvRemoteVlanModel *m_vlanModel = nullptr;
    kvRemoteVlanDelegate *m_vlanDelegate = nullptr;
    kvRemoteVlanPortModel *m_portModel = nullptr;
    kvRemoteVlanPortDelegate *m_portDelegate = nullptr;
    QList<VlanStruct> vlanList;
    QJsonArray vlanMember;
    QJsonArray portAttrs;
    QAction *searchAction = nullptr;
    QList<PVIDstruct> pvidList;
    QList<int> vlanIds;
};
