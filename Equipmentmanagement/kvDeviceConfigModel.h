#pragma once
// Import of a device parameter file into the selected devices: after the
// operator re-enters the device password, each device whose stored password
// matches gets a salt request, then the file (Base64) together with a proof
// of the password derived from that salt. The table shows each device's
// state. The plain password never leaves the client.
#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class DeviceIteminfo;

struct DevConfigItem {
    DeviceIteminfo *device = nullptr; // not owned
    int status = 0;
};

class kvDeviceConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Status {
        StatusPasswordMismatch = -2,
        StatusFailed = -1,
        StatusListed = 0,
        StatusRunning = 1,
        StatusImported = 2,
    };
    static constexpr int kSaltRequest = 259;
    static constexpr int kImportRequest = 260;
    static constexpr int kRequestTimeoutSec = 20;

    explicit kvDeviceConfigModel(QObject *parent = nullptr);
    ~kvDeviceConfigModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setdevicelist(const QList<DeviceIteminfo *> &devices);
    void CheckDevice(const QString &filePath);
    void getPasswordKey(DeviceIteminfo *device);
    void ImportFile(DeviceIteminfo *device, const QJsonObject &saltReply);
    QString getDeviceStatus(int status) const;
    int rowStatus(int row) const { return m_rows.value(row).status; }
    QString filePath() const { return m_filePath; }

public slots:
    void analysisDeviceInfo(int type, QJsonObject reply, int failed);

private:
    void setDeviceStatus(DeviceIteminfo *device, int status);

    QList<DevConfigItem> m_rows;
    QStringList m_titles;
    QString m_filePath;
    void *m_x25519 = nullptr;
};
