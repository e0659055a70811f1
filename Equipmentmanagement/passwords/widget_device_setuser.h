#pragma once
// Adds a sub-user with rights to several devices at once, or deletes one from
// them, over each device's HTTP interface: one request chain per device, all
// devices in parallel, one result line per device. Both changes carry the
// administrator's stored password as a salt proof; a new user's password
// travels sealed under the device's base-X key.
#include "Widget_DialogBase.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

class DeviceIteminfo;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class Widget_CipherStrength;
class kvBaseLineEdit;
class kvLineEdit;

class widget_device_setuser : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kUserSlots = 30;
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kGetUsers = 269;
    static constexpr int kSetUser = 270;
    static constexpr int kSetRights = 271;
    static constexpr int kTransKey = 272;
    static constexpr int kAddTab = 0;
    static constexpr int kDeleteTab = 1;
    // Result table columns.
    static constexpr int kColNumber = 0;
    static constexpr int kColName = 1;
    static constexpr int kColResult = 2;
    static constexpr int kColReason = 3;

    explicit widget_device_setuser(QWidget *parent = nullptr);

    // The devices of the page (not owned), one result row each, in list order.
    void setDeviceList(QList<DeviceIteminfo *> devices);
    // Marks the device of row as failed with reason; ends the batch when it
    // was the last device outstanding.
    void setResult(int row, const QString &reason);
    // The reason a new user's password is refused (the text shown under the
    // fields), or empty when it passes.
    static QString checkNewPassword(const QString &userName, const QString &password, const QString &confirm);
    // The rights of the boxes, granted on every channel of device.
    QJsonObject rightsObject(DeviceIteminfo *device) const;
    bool batchRunning() const { return m_finished < m_batchCount; }

    // ---- form ----
    QTabWidget *m_tabWidget = nullptr;
    kvBaseLineEdit *m_pEdtUsername = nullptr;
    kvLineEdit *m_pEdtNewPassword = nullptr;
    Widget_CipherStrength *m_pWidgetCipherStrength_2 = nullptr;
    kvLineEdit *m_pEdtConfirmPwd = nullptr;
    QLabel *m_pLabTip = nullptr;
    kvBaseLineEdit *m_pEdtDelUsername_2 = nullptr;
    QWidget *m_PolicyWidget = nullptr;
    QCheckBox *m_pChkSelectALL = nullptr;
    // The sixteen right boxes, in the order of rightKeys().
    QList<QCheckBox *> m_rights;
    QTableWidget *m_pResultWidget = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

    // Keys of the rights in "permission", in the order of m_rights.
    static QStringList rightKeys();

public slots:
    void recHttpResp(DeviceIteminfo *device, int messageType, QJsonObject reply, int status);
    void OnChkAllClicked(bool checked);
    void OnChkRight(bool);
    void OnBtnOKClicked();
    void on_m_tabWidget_currentChanged(int index);

private:
    // What one device's chain has found so far in the running batch.
    struct Chain {
        int row = -1;
        // The reply the chain waits for; 0 once the device is final.
        int awaiting = 0;
        QString slotKey;
        int loginNum = 0;
        QJsonObject baseX;
        QJsonObject salt;
    };

    void setupUi();
    void startChain(DeviceIteminfo *device);
    void post(DeviceIteminfo *device, int messageType, const QString &path, const QJsonObject &data);
    void onUsers(DeviceIteminfo *device, Chain &chain, const QJsonObject &data);
    void onKeys(DeviceIteminfo *device, Chain &chain, const QJsonObject &data);
    void done(Chain &chain);
    void finishOne();
    void clearResults();
    QJsonObject userObject(const Chain &chain) const;

    QList<QPointer<DeviceIteminfo>> m_devices;
    QHash<DeviceIteminfo *, Chain> m_chains;
    // The tab whose operation the running batch carries out.
    int m_batchTab = kAddTab;
    int m_batchCount = 0;
    int m_finished = 0;
};
