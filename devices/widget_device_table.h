#pragma once
// The device table tab of the device management page: the shared device
// model through its sort proxy, the check-box header and the row delegate,
// with the toolbar above it. The tab turns the operator's clicks into
// operations on the model and the devices.
#include "KvDeviceListRecords.h"
#include "KvEquipmentTable.h"
#include "PSW_Vertify_info.h"

#include <QJsonObject>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QPoint>
#include <QWidget>
#include <QHash>
#include <QSet>
#include <functional>

namespace kvwritefolder {
enum class WholeFile;
}

class DeviceIteminfo;
class KvCustomHeaderView;
class KvEquipment;
class KvEquipmentDelegate;
class KvEquipmentModel;
class KvEquipmentProxy;
class QAction;
class QDomDocument;
class QDomElement;
class QDomNodeList;
class kvChannelData;
class kvGroupData;
class DevReport;
class QLabel;
class QMenu;
class QPushButton;
class QHBoxLayout;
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

    // ---- adding devices: one pipeline for the dialog, found devices and imports ----
    // Operation code of event DevicesLoaded that ends the pipeline (alarm
    // configuration written) after AddSeveral (devices inserted).
    static constexpr int kAlarmConfigDone = 5;
    // Sequence numbers of queued devices, never reused while the program runs.
    static uint s_devSeq;
    // Gives the device its sequence number, its own group and its channels and
    // queues the three in m_pendingDevices.
    void addDeviceItem(DeviceIteminfo *device);
    // Converts found devices, queues them, starts the database insert and
    // shows the waiting dialog at pos.
    void addOnlineDevice(const QList<KvEquipment *> &found, QPoint pos);
    // Starts the database insert of every queued device.
    void insertPending();
    const QMap<uint, kvDeviceInfos> &pendingDevices() const { return m_pendingDevices; }

    // ---- device list files ----
    // Where the file dialogs of export and import stand in tests: the chosen
    // path (empty: cancelled) for saving (true) or opening, with the filters.
    using FileChooser = std::function<QString(bool save, const QStringList &filters)>;
    static void setFileChooser(FileChooser chooser);
    // The chooser above, or the file dialog.
    static QString chooseFile(bool save, const QStringList &filters, QWidget *parent);
    // The file password dialog's stand-in (empty: cancelled).
    using PasswordAsker = std::function<QString()>;
    static void setPasswordAsker(PasswordAsker asker);

    // Writes the workbook whole; `outcome` (when given) says why it was not.
    bool exportByXlsx(const QString &path, kvwritefolder::WholeFile *outcome = nullptr);
    void exportGroup(QDomDocument &doc, QDomElement &root);
    // The XML document of the whole device list (devices, groups, channels).
    QByteArray exportXml();
    void importByxlsx(const QString &path);
    void analysis_xmlimportdev(const QDomNodeList &nodes);
    static QStringList getAllSheetList();
    void exportByJson(const QString &path);
    QString getPasswordkey();
    bool ExportDevInfoJson(const QJsonObject &document, const QString &password, const QString &path);
    void ImportDevinfoJson(const QString &path, const QString &password);
    void ParseJsonForDevList(const QJsonObject &document);
    static QString getRandomString(int length);
    static QByteArray randomArrangement(QByteArray bytes);
    static QString EncodeString(const QString &text);
    static QString DecodeString(const QString &text);

    // ---- merging imported devices, groups and channels ----
    void MergeDevInfo(kvDevInfo info, bool importMode);
    void MergeGrpInfo(kvGrpInfo info);
    void MergeChnInfo(const kvChnInfo &info);
    void ImportDevToDb();
    void impDelGroup(quint64 parentId, QList<quint64> &dropped);
    // Empties the whole import state (and the queue of pending devices).
    void clearImportState();
    // Frees the devices, groups and channels an import read and has not
    // handed to the tree (nor queued): at the next import and when the tab goes.
    void freeImportState();
    const QMap<quint64, DeviceIteminfo *> &importDevices() const { return m_importDevices; }
    const QMap<quint64, kvGroupData *> &importGroups() const { return m_importGroups; }
    const QMap<quint64, kvChannelData *> &importChannels() const { return m_importChannels; }
    const QMap<quint64, quint64> &importIdMap() const { return m_importIdMap; }
    const QMap<quint64, QString> &importStrings() const { return m_importStrings; }
    // Names of the devices whose user or password could not be written (over 32 UTF-8 bytes).
    const QStringList &credentialsLeftOut() const { return m_credentialsLeftOut; }
    // Entries of the last import left out because their user name or
    // password does not come back whole from its stored form (over 32 UTF-8 bytes).
    const QStringList &credentialsRefused() const { return m_credentialsRefused; }
    DevReport *devReport() const { return m_devReport; }

    // ---- batch firmware upgrade of the checked devices ----
    bool isUpgrading() const { return m_bUpgrading; }
    const QList<DeviceIteminfo *> &upgradeDevices() const { return m_upgradeDevices; }

public slots:
    bool addDevice();
    void openUpgradeFile();
    // Starts the batch with the chosen file, or stops it after a question.
    void batchUpgrade();
    // One device of the batch has ended its upgrade.
    void updateUpgradeStatus(qulonglong deviceId);
    // Parameter export of the device at a row, after its password was typed again.
    void getDeviceConfig(int row);
    void analysisDeviceInfo(int type, QJsonObject reply, int status);
    // Parameter import into the checked devices.
    void setDeviceConfig();
    void exportDevice();
    void importDevice();
    void importByJson(const QString &path);
    void UpdateImportPort(DeviceIteminfo *device);
    void exportDeviceInfoMore();
    void RevAddDevice(DeviceIteminfo *device);
    void deleteSelectedInfo();
    void DeleteLoginDevRes(DeviceIteminfo *pdev);

    // The menu of a row's recorder: the windows it offers (AI setup, AI
    // alarm, serial commands); null when it offers none. The caller owns it.
    QMenu *deviceMenu(int row);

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
    void addRecoverWay(int row);
    void queryLoginRange(int row);
    void recvGetRangeSlot(int index, QJsonObject obj, int res);

    // ---- sub-users of the checked devices ----
    void setDeviceSubUser();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The widths of the columns for the table's width.
    void fitColumns();
    // The upgrade area in the toolbar row when the row holds it whole, else
    // on a row of its own below: at a narrow window (1024 pixels, or a
    // scale of 1.5) the one row overlapped its controls and cut its note.
    void placeUpgradeArea();
    bool upgradeAreaOnItsOwnRow() const;
    void leaveEvent(QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void setupUi();
    void Initwindows();
    QHBoxLayout *m_toolbarRow = nullptr;
    QHBoxLayout *m_upgradeRow = nullptr;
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
    QMap<uint, kvDeviceInfos> m_pendingDevices;
    int m_jobsInFlight = 0;

    // Import state, keyed by the IDs of the exporting client.
    QMap<quint64, DeviceIteminfo *> m_importDevices;
    QMap<quint64, kvGroupData *> m_importGroups;
    QMap<quint64, kvChannelData *> m_importChannels;
    QMap<quint64, quint64> m_importIdMap;
    QMap<quint64, QString> m_importStrings;
    QList<quint64> m_importDelGroupIds;
    QStringList m_credentialsLeftOut;
    // Entries of the file being read whose port is no port, by name.
    QStringList m_portsRefused;
    // Entries of the file being read whose user or password the device table
    // could not store whole, by name.
    QStringList m_credentialsRefused;
    // Entries of the file being read at an address no host has, and ONVIF
    // entries at an address longer than their login takes, by name.
    QStringList m_addressesRefused;
    QStringList m_onvifAddressesRefused;
    // Entries at a link-local IPv6 address without its interface, by name.
    QStringList m_linkLocalRefused;
    // New devices of the XML file being read, in file order.
    QList<DeviceIteminfo *> m_xmlRead;
    DevReport *m_devReport = nullptr;
    QString m_reportPath;

    // One device row of an XML or workbook file; the new device or null.
    struct DeviceRow;
    DeviceIteminfo *importDeviceRow(DeviceRow &row);
    // Leaves an entry out, with its group and channels, for its port.
    void refuseEntryPort(const QString &entry, quint64 groupId, quint64 id);
    // Leaves a new device out, with its group and channels, for a user name
    // or password its stored form cannot give back; false when both store whole.
    bool refuseEntryCredentials(const QString &entry, const QString &user, const QString &password, quint64 groupId,
                                quint64 id);
    // Leaves an entry out for the address it logs in with
    // (kvdevlist::entryAddress); false when that is kept.
    bool refuseEntryAddress(const QString &entry, const QString &reached, int factoryType);
    // Forgets the entries an earlier import left out.
    void clearRefusedEntries();
    // Says which entries were left out and why (ports, credentials, addresses).
    void showRefusedPorts();
    // A name suffix "(N)" or "(N_i)" that no device, group or earlier rename uses.
    QString freeImportName(const QString &base, int position, bool group) const;
    void writeReport();

    void devicesInserted(bool stored);
    void pipelineDone();
    void releasePending();

    // ---- first password ----
    static constexpr int kFirstPwdKind = 0;
    void getPublicKeyBaseX(int pbkType);
    void setPassword();
    // Sends the set request; the new password becomes the device's when it
    // answers "success" (failure notice and nothing sent when body is empty).
    void postFirstPassword(DeviceIteminfo *device, const QJsonObject &body, const QString &newPassword);
    void getRecoverPwdRange(DeviceIteminfo *device);
    void askRangeInNewSession(DeviceIteminfo *device);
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
    // Devices whose recovery range was asked again after a failed first ask.
    QSet<DeviceIteminfo *> m_rangeAskedAgain;

    // ---- batch upgrade ----
    void setUpgradeIdle();
    bool m_bUpgrading = false;
    QString m_upgradeFilePath;
    QList<DeviceIteminfo *> m_upgradeDevices;

    // ---- parameter export ----
    void getDeviceConfig(const QJsonObject &reply, DeviceIteminfo *device);
    QString m_configFilePath;
};
