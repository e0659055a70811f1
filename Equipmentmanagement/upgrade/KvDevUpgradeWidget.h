#pragma once
// Upgrade page of a PoE switch: the devices on its ports (from the switch's
// port list and the network topology's port records), their firmware
// versions, and the upgrade of the ticked ones with one file and one login.
#include "Widget_DialogBase.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>

#include <functional>

class DeviceIteminfo;
class KvDevUpgradeDelegate;
class KvDevUpgradeModel;
class KvEquipmentHeadView;
class KvSubDevInfo;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class kvBaseLineEdit;

// What the topology knows of the device on one switch port.
struct KvPortRecord {
    int devType = 0;
    int port = 0;
    int activeState = 0;
    QString name;
    QString ip;
    QString version;
    QString mac;
};

class KvDevUpgradeWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kTypePorts = 161;
    static constexpr int kTypeVersions = 183;
    static constexpr int kRefreshGuardMs = 30;
    static constexpr int kRequestTimeoutSec = 20;

    // The port records of the open topology page for a switch (MAC, port
    // count), keyed by port; empty when the page is not open.
    using PortListSource = std::function<QMap<int, KvPortRecord>(const QString &mac, int ports)>;
    static void setPortListSource(PortListSource source);
    // Makes the row object of one port device.
    using SubDevFactory = std::function<KvSubDevInfo *()>;
    static void setSubDevFactory(SubDevFactory factory);

    explicit KvDevUpgradeWidget(DeviceIteminfo *device, QWidget *parent = nullptr);
    ~KvDevUpgradeWidget() override;

    static QString getRealIp(const QString &text);
    void readUpgradeFile(const QString &path);

    KvDevUpgradeModel *model() const { return m_model; }
    QString fileName() const { return m_fileName; }
    qint64 fileSize() const { return m_fileSize; }
    const QByteArray &fileData() const { return m_fileData; }

    kvBaseLineEdit *m_LineUpgradePath = nullptr;
    QPushButton *m_btnOpen = nullptr;
    kvBaseLineEdit *lineEdit_User = nullptr;
    kvBaseLineEdit *lineEdit_Password = nullptr;
    QPushButton *m_btnRefresh = nullptr;
    QPushButton *m_btnUpgrade = nullptr;
    QTableView *m_tableview = nullptr;
    QLabel *label_2 = nullptr;

public slots:
    void AnalyseSubDevInfo(int type, QJsonObject reply, int status);
    void UpgradeSelSubDev();
    void RefreshDevVersion();
    void SetUpgradPath();

private:
    void setupUi();
    void getAllPortDevList();
    void warn(int text);

    KvDevUpgradeModel *m_model = nullptr;
    KvEquipmentHeadView *m_header = nullptr;
    KvDevUpgradeDelegate *m_delegate = nullptr;
    DeviceIteminfo *m_device = nullptr;
    QTimer *m_refreshGuard = nullptr;
    QString m_fileName;
    qint64 m_fileSize = 0;
    QByteArray m_fileData;
};
