#pragma once
// The user name and password under which found devices are added to the
// device list. Without a row (batch) it hands the two texts back; with a row
// (LoginDevice) it writes them into that row; in the TOLVA edition it then
// asks the tab to add the device and stays open, watching the new device's
// login, until it is online, fails or 30 s have passed.
#include "Widget_Device_AddWaitCause.h"
#include "Widget_DialogBase.h"

#include <QStringList>

class DeviceIteminfo;
class KvEquipment;
class KvEquipmentModel;
class QAction;
class QLabel;
class QTimer;
class QPushButton;
class kvLineEdit;

class Widget_Device_Online_Add : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Device_Online_Add(QWidget *parent = nullptr);

    void LoginDevice(KvEquipment *row) { m_pOnlineDev = row; }
    void setDefaultFouce();
    // Batch mode: user name then password, once the add action succeeded.
    QStringList credentials() const { return m_credentials; }

    // The device list searched for a device that is already there (default: the registry's).
    void setDevicesModel(KvEquipmentModel *devices) { m_devices = devices; }
    // True once this dialog asked the tab to add its device.
    bool requestedAdding() const { return m_bAddRequested; }
    const QTimer *countTimer() const { return m_pCountTimer; }
    QLabel *statusLabel() const { return m_labtime; }

    kvLineEdit *userField() const { return m_user; }
    kvLineEdit *passwordField() const { return m_password; }
    QPushButton *addButton() const { return m_pBtnAdd; }

    // The watched device; the caller reads it after the dialog ended.
    DeviceIteminfo *m_pLoginDev = nullptr;

signals:
    void AddCurDevSig(KvEquipment *row);

public slots:
    void AddOnlineDevice();
    void SetTolvaDev(DeviceIteminfo *device);
    void RevDevStatus(int status);
    void ShowCountDown();
    void ShowpassWord();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void stopWatching();
    void endWaiting(int textId);
    bool storable(kvLineEdit *field, int tooLongText);

    KvEquipment *m_pOnlineDev = nullptr;
    KvEquipmentModel *m_devices = nullptr;
    QTimer *m_pCountTimer = nullptr;
    int m_nCountDown = 0;
    Widget_Device_AddWaitCause m_waitCause;
    QAction *m_pEyeAction = nullptr;
    bool m_bAddRequested = false;
    QLabel *m_labelUser = nullptr;
    QLabel *m_labelPassword = nullptr;
    kvLineEdit *m_user = nullptr;
    kvLineEdit *m_password = nullptr;
    QLabel *m_labtime = nullptr;
    QPushButton *m_pBtnAdd = nullptr;
    QStringList m_credentials;
};
