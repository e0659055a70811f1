#pragma once
// Asked once when several found devices are activated together: the
// activation password their cameras get, or the choice to give the cameras
// the device password. Nothing is sent from here; the opener reads the
// choice after the run.
#include "Widget_DialogBase.h"

#include <QList>

class KvEquipment;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class kvLineEdit;
class kvSyncIPCPasswordModel;

class widget_syncIpc_password : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit widget_syncIpc_password(QWidget *parent = nullptr);

    // Shows devices (the opener's list; not owned).
    void setDeviceInfoList(QList<KvEquipment *> devices);
    bool getEnableActivation() const;
    QString getActivationPwd() const;
    kvSyncIPCPasswordModel *model() const { return m_pModel; }

    QLabel *m_pLabActivationPwd = nullptr;
    kvLineEdit *m_pLineActivationPwd = nullptr;
    QCheckBox *m_pChkActivation = nullptr;
    QTableView *m_ptableView = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

public slots:
    void setStateChanged(int);
    void onOKclicked();
    void onCancelClicked();

private:
    kvSyncIPCPasswordModel *m_pModel = nullptr;
};
