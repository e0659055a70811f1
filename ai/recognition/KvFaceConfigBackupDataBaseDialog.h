#pragma once
// Backup of one device's face database from the recognition page: the
// operator confirms the device's password and the transfer worker copies the
// database file from the device (download) or sends a file to it (upload),
// asking for the file itself. The dialog ends with 1 when the transfer
// succeeded.
#include "Widget_DialogBase.h"

#include <QPointer>

class DataBase;
class DeviceIteminfo;
class QLabel;
class QPushButton;
class kvLineEdit;

class KvFaceConfigBackupDataBaseDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    enum Operation { Download = 1, Upload = 2 };

    // number: kept as the opener gives it.
    KvFaceConfigBackupDataBaseDialog(DeviceIteminfo *device, int number, QWidget *parent = nullptr);
    ~KvFaceConfigBackupDataBaseDialog() override;

    void setOperateModel(int operation);
    int operateModel() const { return m_operation; }
    int number() const { return m_number; }
    DataBase *worker() const { return m_worker; }
    kvLineEdit *passwordEdit() const { return m_password; }
    QPushButton *startButton() const { return m_start; }
    QLabel *stateLabel() const { return m_state; }

public slots:
    void OnStartClicked();

private:
    void showState();

    QPointer<DeviceIteminfo> m_device;
    int m_number = 0;
    int m_operation = Download;
    DataBase *m_worker = nullptr;
    QLabel *m_deviceName = nullptr;
    kvLineEdit *m_password = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
};
