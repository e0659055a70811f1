#pragma once
// The VLAN editor: the content of the modal dialog in which the operator
// creates or changes a VLAN of the 16-port switch. The VLAN id, its name, the
// membership kind, and the drawn front panel on whose ports the operator
// clicks; Save checks the id and name against the switch's other VLANs.
#include "Widget_DialogBase.h"
#include "kvVlanRecords.h"

#include <QJsonArray>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class kvBaseLineEdit;
class kvSwitchDevSimulation;

class kvRemoteSwitchSettingVlanItem : public Widget_DialogBase {
    Q_OBJECT
public:
    enum EditMode { kCreating = 0, kChanging = 1 };
    static constexpr int kNameMaxLength = 12;

    explicit kvRemoteSwitchSettingVlanItem(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingVlanItem() override;

    void setCurVlan(VlanStruct vlan);
    void setData(QJsonArray members, QJsonArray pvids);
    QJsonArray getData();
    QJsonArray getPVIDlist() const;
    int getPVID() const;
    QString getGroupName() const;
    int editMode() const { return m_editMode; }

    QGridLayout *gridLayout = nullptr;
    QLabel *m_pLabPVIDN = nullptr;
    kvBaseLineEdit *m_pLinePVID = nullptr;
    QLabel *m_pLabEntryNameN = nullptr;
    kvBaseLineEdit *m_pLineEntryName = nullptr;
    QRadioButton *m_pRadUntagged = nullptr;
    QRadioButton *m_pRadTagged = nullptr;
    kvSwitchDevSimulation *widget = nullptr;
    QLabel *m_pLabUntaggedImg = nullptr;
    QLabel *m_pLabUntaggedLab = nullptr;
    QLabel *m_pLabTaggedImg = nullptr;
    QLabel *m_pLabTaggedLab = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

signals:
    void unTagClicked(bool clicked);

public slots:
    void onUntaggedClicked();
    void onTaggedClicked();
    void onSaveClicked();
    void onCancelClicked();
    void onPVIDchange(const QString &pvid);

private:
    void buildForm();
    void Init();
    void CreateConnect();
    void warn(int stringId);

    QJsonArray m_vlanMember;
    int m_editMode = kCreating;
};
