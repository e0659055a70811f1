#pragma once
// The online device tab of the device management page: the devices that the
// SDK's broadcast search and the multicast discovery find on the local
// network, as one table, with the protocol choice, the segment filter, the
// counters and the searching indicator.
#include "KvMulticastExchange.h"

#include <QJsonObject>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class DeviceIteminfo;
class Httparam;
class HttparamContext;
class KvEquipment;
class KvEquipmentHeadView;
class KvEquipmentModel;
class KvOnlineDevicesDelegate;
class KvOnlineDevicesModel;
class KvOnlineFoundList;
class KvTableView;
class KvXPComboBox;
class kvDiskWorkThreadWrap;
class QLabel;
class QPushButton;
class QTimer;
class Widget_CipherStrength;
class kvBaseLineEdit;
class kvLineEdit;
class useRecoverPwdInfo;
class searchBase;

class Widget_Device_Online : public QWidget {
    Q_OBJECT
public:
    // Protocol types of the combo box (item data).
    static constexpr int kProtocolLine = 0;
    static constexpr int kProtocolOnvif = 3;
    static constexpr int kProtocolWelgar = 6;
    static constexpr int kProtocolOstrevi = 7;

    explicit Widget_Device_Online(QWidget *parent = nullptr);
    ~Widget_Device_Online() override;

    // The multicast transport of tabs made afterwards (tests: a loopback
    // group); by default the real discovery group on every interface.
    static void setMulticastTransport(const std::optional<KvMulticastTransport> &transport);
    // The OEM names of the SDK request, by index.
    static const QStringList &oemNames();
    // The SDK's LAN modification request for an edited record.
    static QByteArray modifyRequestJson(const DevinceInfo &record);

    bool canBeCloseOrNot() const;
    QList<KvEquipment *> getAddDeviceLs() const { return m_addList; }
    QPoint getCenterPos() const;

    // Parts used by the tests and the page.
    KvOnlineDevicesModel *model() const { return m_pModel; }
    KvOnlineFoundList *foundList() const { return m_found.get(); }
    KvMulticastExchange *exchange() const { return m_exchange; }
    KvTableView *table() const { return m_pTable; }
    KvOnlineDevicesDelegate *delegate() const { return m_pDelegate; }
    KvXPComboBox *protocolBox() const { return m_pComDevType; }
    QPushButton *refreshButton() const { return m_pBtnRefresh; }
    QPushButton *filterButton() const { return m_pBtnFlilterSearch; }
    QPushButton *batchActivateButton() const { return m_pBtnBatchActivate; }
    QPushButton *activateButton() const { return m_pBtnActivate; }
    QPushButton *addButton() const { return m_pBtnAddDevice; }
    QWidget *activationStrip() const { return m_pWidgetActivate; }
    kvLineEdit *passwordField() const { return m_pLinePassword; }
    kvLineEdit *confirmField() const { return m_pLineConfirm; }
    bool batchMode() const { return m_bBatchMode; }
    const QTimer *activateLockTimer() const { return m_pActivateLockTimer; }
    // Makes the multicast transport and exchange now (tests).
    KvMulticastExchange *multicastExchange()
    {
        ensureMulticast();
        return m_exchange;
    }
    QLabel *totalLabel() const { return m_pTotalNumLab; }
    QLabel *selectedLabel() const { return m_pSelectNumLab; }
    QLabel *searchingLabel() const { return m_pSearchingLabel; }
    bool multicastDone() const { return m_bMulticastDone; }
    bool fromWizard() const { return m_bFromWizard; }
    bool broadcastDone() const { return m_bBroadcastDone; }
    int protocolType() const { return m_nProtocolType; }
    int oemIndex() const { return m_nOemIndex; }
    QStringList lastFilterStart() const { return m_segStart; }
    QStringList lastFilterEnd() const { return m_segEnd; }
    const QTimer *searchTimeoutTimer() const { return m_pSearchTimeoutTimer; }
    const QTimer *delaySearchTimer() const { return m_pDelaySearchTimer; }
    const QTimer *modifyTimer() const { return m_pModifyTimer; }
    DevinceInfo *changingDevice() const { return m_pActDevice; }
    // The device list that activated and re-addressed devices are checked
    // against; by default the registry's.
    void setDevicesModel(KvEquipmentModel *devices) { m_devices = devices; }
    KvEquipmentModel *devicesModel() const;

public slots:
    void refresh(bool bdelay = false);
    void SearchOnlineDev();
    void DevTypeChange(int index);
    void OnBtnFilterSearchClicked();
    void filterRefresh(const QStringList &range);
    void sortByColumnRes(int column);
    void SearchTimeout();
    // Batch activation: the mode switch and the activation of the checked
    // inactive rows with the password of the strip.
    void OnBtnBatchActivateClicked();
    void onBtnActivateClicked();
    // Adding: the checked rows, one row of the table, and the page's hand-over.
    void OnBtnAddDeviceClicked();
    void AddDeviceRespone(int row);
    void AddCurDevice(KvEquipment *row);
    void updateDeviceLsStatus();
    void addChosenDevices(QObject *deviceTable);
    // The page's start-up wizard started the next search: in the TOLVA
    // edition its end offers the first found device not yet in the list.
    void setFromWizard(bool fromWizard) { m_bFromWizard = fromWizard; }
    // Password recovery of a found device over its web port.
    void onRecoverPwdClicked(int row);
    // The row's P2P id as a QR code.
    void GetP2PIDInfoRespone(int row);
    // Network change of a device found only by the SDK search.
    void ModifyOnlineDevRespone(DevinceInfo *record);
    // The row's edit action: the initialisation dialog (activation and network
    // settings over multicast) or, for a device found only by the SDK search,
    // the network dialog.
    void EidtedDevInfoRespone(int row);
    // Activation (inactive record) or network change (activated record) of one record.
    void modifyPassword(const QString &user, const QString &password, DevinceInfo *info, bool bchange);
    // First step of the multicast network change of dev.
    // False when the request could not be sealed or sent (nothing changed).
    bool encodeModify_net(const QByteArray &id, const QString &usr, const QString &pwd, DevinceInfo *dev);
    void dispatchHttpResp(QString url, int status, HttparamContext *context, int kind, QJsonObject reply);

signals:
    void AddOnlineDeviceRequest();
    // TOLVA edition: open the live view of a device just added and online;
    // remove a device this tab added whose login failed; the page relays the
    // device table's new device to an open add dialog.
    void OpenPreviewSig(DeviceIteminfo *pdev);
    void delLoginFailDev(DeviceIteminfo *pdev);
    void sendOnlineDeviceSig(DeviceIteminfo *pdev);
    void modifyDevInfoFinish(int index, int result);
    // The search completed (both halves finished or timed out).
    void searchCompleted();

protected:
    void customEvent(QEvent *event) override;
    // A new style or font may need wider entry columns.
    void changeEvent(QEvent *event) override;

private:
    void setupForm();
    void InitWindos();
    void SetTabviewSort();
    void CreatConnection();
    void ensureMulticast();
    void widenForEntries();
    void onMulticastDevice(const DevinceInfo &device);
    void searchFinish();
    void searchComplete();
    void setSearchButtonsEnabled(bool enabled);
    void onSearchAnimation();
    void hasSetPwd(const QByteArray &multiId, bool success, int textId);
    void onActivateLockExpired();
    void enableSearchControls();
    bool conflictsWithOtherRow(const KvEquipment &chosen) const;
    static QString recoverUrl(const DevinceInfo &record, const QString &path);
    HttparamContext *httpContextOf(DevinceInfo *record);
    DevinceInfo *recordOfContext(HttparamContext *context) const;
    void clearRecoverRequests();
    void postRecover(DevinceInfo *record, const QString &path, const QJsonObject &body, int kind);
    void getRangeInfo(DevinceInfo *record, int kind);
    void HttpRespSlot(DevinceInfo *record, const QJsonObject &reply);
    void ModifyPwdBySecret(DevinceInfo *record);
    void showUseRecoverPwdPage(DevinceInfo *record);
    void recvRecoverPswAuthSet(const QJsonObject &reply);
    void onModifyFinished(int index, int result);
    void onModifyTimeout();
    void hasUdpInfo(const QByteArray &multiId, bool success, int textId);
    bool takeChangedDevice();
    void openInitialisation(KvEquipment *row, DevinceInfo *record);
    // The row of the first found device that the device list does not hold; -1 for none.
    int firstRowNotListed() const;

    KvOnlineDevicesModel *m_pModel = nullptr;
    std::unique_ptr<KvOnlineFoundList> m_found;
    kvMulticastSearch *m_pMulticast = nullptr;
    KvMulticastExchange *m_exchange = nullptr;
    searchBase *m_pSearchHandle = nullptr;

    QLabel *m_pLabProtocol = nullptr;
    KvXPComboBox *m_pComDevType = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnFlilterSearch = nullptr;
    QPushButton *m_pBtnBatchActivate = nullptr;
    QLabel *m_pTotalLab = nullptr;
    QLabel *m_pTotalNumLab = nullptr;
    QLabel *m_pSelectLab = nullptr;
    QLabel *m_pSelectNumLab = nullptr;
    KvTableView *m_pTable = nullptr;
    KvEquipmentHeadView *m_pHeader = nullptr;
    KvOnlineDevicesDelegate *m_pDelegate = nullptr;
    QLabel *m_pSearchingLabel = nullptr;
    QWidget *m_pWidgetActivate = nullptr;
    QLabel *m_pLabUser = nullptr;
    kvBaseLineEdit *m_pLineUser = nullptr;
    QLabel *m_pLabPassword = nullptr;
    kvLineEdit *m_pLinePassword = nullptr;
    Widget_CipherStrength *m_pWidStrength = nullptr;
    QLabel *m_pLabConfirm = nullptr;
    kvLineEdit *m_pLineConfirm = nullptr;
    QPushButton *m_pBtnActivate = nullptr;
    QPushButton *m_pBtnAddDevice = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

    QTimer *m_pSearchAnimTimer = nullptr;
    QTimer *m_pSearchTimeoutTimer = nullptr;
    QTimer *m_pDelaySearchTimer = nullptr;

    bool m_bMulticastDone = false;
    bool m_bBroadcastDone = false;
    bool m_bFromWizard = false;
    int m_nProtocolType = 0;
    int m_nOemIndex = 0;
    QStringList m_segStart;
    QStringList m_segEnd;
    int m_nDotCount = 0;
    QList<KvEquipment *> m_addList;

    QTimer *m_pActivateLockTimer = nullptr;
    bool m_bBatchMode = false;
    bool m_bChange = false;
    QString m_actUser;
    QString m_actPassword;
    QList<KvEquipment *> m_activateList;

    Httparam *m_pHttp = nullptr;
    std::map<DevinceInfo *, std::unique_ptr<HttparamContext>> m_httpContexts;
    std::unique_ptr<useRecoverPwdInfo> m_recoverInfo;
    int m_nRecoverReplies = 0;
    // Counts refreshes: a dialog over a record knows afterwards whether the
    // record went (its address may hold a new record by then).
    unsigned m_nRefreshes = 0;

    // The record whose network settings change over multicast, its row and
    // the record given to the initialisation dialog.
    KvEquipmentModel *m_devices = nullptr;
    DevinceInfo *m_pActDevice = nullptr;
    KvEquipment *m_pEditDevice = nullptr;
    DevinceInfo *m_pNetDevice = nullptr;

    kvDiskWorkThreadWrap *m_pModifyThread = nullptr;
    unsigned m_modifyIndex = 0;
    QTimer *m_pModifyTimer = nullptr;
};
