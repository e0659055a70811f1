#pragma once
// The device table tab of the device management page: the shared device
// model through its sort proxy, the check-box header and the row delegate,
// with the toolbar above it. The tab turns the operator's clicks into
// operations on the model and the devices.
#include "PSW_Vertify_info.h"

#include <QJsonObject>
#include <QModelIndex>
#include <QPointer>
#include <QPoint>
#include <QWidget>
#include <QHash>
#include <functional>

class DeviceIteminfo;
class KvCustomHeaderView;
class KvEquipmentDelegate;
class KvEquipmentModel;
class KvEquipmentProxy;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class Widget_DialogBase;
class kvBaseLineEdit;

class widget_device_table : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWaitSeconds = 35;
    static constexpr int kRowHeight = 28;

    // The model is the registry's device model unless one is given.
    explicit widget_device_table(QWidget *parent = nullptr, KvEquipmentModel *model = nullptr);
    ~widget_device_table() override;

    // The add and edit dialog of a device (edit when the device is given);
    // the device pages install it. Without it adding opens nothing.
    using DeviceDialogFactory = std::function<Widget_DialogBase *(DeviceIteminfo *device, QWidget *parent)>;
    static void setDeviceDialogFactory(DeviceDialogFactory factory);

    // Centre of the table in global coordinates.
    QPoint getCenterPos() const;
    KvEquipmentProxy *proxy() const { return m_pProxy; }
    KvEquipmentDelegate *delegate() const { return m_pDelegate; }
    KvCustomHeaderView *headerView() const { return m_pHeaderView; }

    // ---- form ----
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QLabel *m_labPath = nullptr;
    kvBaseLineEdit *m_FileEdit = nullptr;
    QPushButton *m_pbtnOpenFile = nullptr;
    QPushButton *m_pbtnUpdate = nullptr;
    QLabel *m_labMost = nullptr;
    QPushButton *m_pbtnSetSubUser = nullptr;
    QPushButton *m_pbtnImportConfig = nullptr;
    QPushButton *m_batchlogin = nullptr;
    QPushButton *m_batchlogout = nullptr;
    QPushButton *m_pbtnExportDevice = nullptr;
    QPushButton *m_pbtnImportDevice = nullptr;
    QPushButton *m_pbtnAddDevice = nullptr;
    QPushButton *m_pdeleteDevice = nullptr;
    QTableView *tableView = nullptr;
    QWidget *widget = nullptr;

public slots:
    bool addDevice();
    void deleteSelectedInfo();
    void DeleteLoginDevRes(DeviceIteminfo *pdev);

signals:
    void UpdataChannelTable(const QModelIndex &index);
    void OpenPreviewSig(DeviceIteminfo *device);
    void sendDeviceSig(DeviceIteminfo *device);

private slots:
    void deleteInfo(int Row, DeviceIteminfo *pdev = nullptr);
    void ModifyInfo(int row);
    void RemoteSetting(int row);
    void getP2PID(int row);
    void reconnectSlot(int row);
    void upgradeDevSlot(int row);
    void LoginOrOutCurdev(int index, bool bOnline);
    void LoginOrOutSelDev();
    void SearchFilter();
    void sortByColumnRes(int column);
    // Deletions set aside while a device task ran, once a task ended.
    void retryDeletions();

    // ---- first password of a device that has none ----
    void getFirstLoginInfo(int row);
    void GetPasswordRuleRes(int row);
    void recvGetPasswordResSlot(int index, QJsonObject obj, int res);
    void SendSetPassWord(int row);
    void recvBasexForInitPwd(int index, QJsonObject obj, int res);
    void recoverPasswordSetSlot(int index, QJsonObject obj, int res);

    // ---- set-up of the password recovery ways ----
    void recvRecoverPswRange(int index, QJsonObject obj, int res);
    void recvSetRecoverPwdSlot(int index, QJsonObject obj, int res);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void setupUi();
    void Initwindows();
    void Creatconnect();
    // A yes/no question titled `title`; true on yes.
    bool confirm(int text, int title);
    void startWaiting();

    KvCustomHeaderView *m_pHeaderView = nullptr;
    KvEquipmentDelegate *m_pDelegate = nullptr;
    KvEquipmentModel *m_pModel = nullptr;
    KvEquipmentProxy *m_pProxy = nullptr;
    QAction *m_pSearchAction = nullptr;
    QMenu *m_exportMenu = nullptr;
    int m_initRow = -1;

    // ---- first password ----
    static constexpr int kFirstPwdKind = 0;
    void getPublicKeyBaseX(int pbkType);
    void setPassword();
    // Sends the set request; the new password becomes the device's when it
    // answers "success" (failure notice and nothing sent when body is empty).
    void postFirstPassword(DeviceIteminfo *device, const QJsonObject &body, const QString &newPassword);
    void getRecoverPwdRange(DeviceIteminfo *device);
    void showInitRecoverPwdPage(DeviceIteminfo *device, const QJsonObject &range);
    void ParseInitPageRes(DeviceIteminfo *device, QJsonObject result, int dialogResult, bool afterFirstPassword);
    QPointer<DeviceIteminfo> m_pInitDevice;
    bool m_bActivationEnable = false;
    QString m_activationPwd;
    bool m_bUseDefaultPwd = false;
    QString m_newPassword;
    PSW_Vertify_info m_vertifyInfo;
    // Devices whose new password waits for the device's answer.
    QHash<DeviceIteminfo *, QString> m_pendingPasswords;
};
