#pragma once
// Deletes a set of faces from every checked online device of the shared
// apply-to-devices table and shows each device's result in its row.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QTimer>

struct ApplyToDevice;
class DeviceIteminfo;
class KvApplyToDeviceModel;
class QCheckBox;
class QPushButton;
class QTableView;

class KvFaceConfigDeviceDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    KvFaceConfigDeviceDialog(QWidget *parent, DeviceIteminfo *device);
    ~KvFaceConfigDeviceDialog() override;

    void getSelDevice(QList<ApplyToDevice *> &out) const;
    void getSelDeviceInfoByTable(QList<DeviceIteminfo *> &out) const;

    QTableView *table() const { return m_pViewDev; }
    QPushButton *okButton() const { return m_pBtnOk; }
    QCheckBox *headerBox() const { return m_pHeaderChk; }
    int pendingCount() const { return m_pendingDevs.size(); }

    QList<QJsonObject> m_faceList;

public slots:
    void tableItemChangedRsp(int state);
    void headerCheckBoxRsp();
    void OnBtnOkClick();
    void OnFaceConfigFaceReq(QJsonObject reply, QObject *sender);
    void OnDeleteFaceFinish(int result, DeviceIteminfo *device);

signals:
    void headerViewStateChange(int state);

private:
    void init();
    void CreateConnect();

    QTableView *m_pViewDev = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QCheckBox *m_pHeaderChk = nullptr;
    DeviceIteminfo *m_pCurDev = nullptr;
    QList<DeviceIteminfo *> m_pendingDevs;
    // The busy indicator's own limit, from the last press that sent.
    QTimer m_waitLimit;
    KvApplyToDeviceModel *m_model = nullptr;
};
