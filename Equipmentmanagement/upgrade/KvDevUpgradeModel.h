#pragma once
// The table of the devices behind a switch's ports on the switch upgrade
// page: check box, port, name, address, type, firmware, web port and the
// login or upgrade status with its progress. Owns the row objects.
#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class KvSubDevInfo;

class KvDevUpgradeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColCheck, ColPortIndex, ColName, ColIp, ColType, ColVersion, ColPort, ColStatus, ColCount };
    static constexpr int kProgressRole = Qt::UserRole + 2;

    explicit KvDevUpgradeModel(QObject *parent = nullptr);
    ~KvDevUpgradeModel() override;

    void SetSubDevList(const QList<KvSubDevInfo *> &list);
    KvSubDevInfo *getSubDevByRow(int row) const;
    QList<KvSubDevInfo *> getSelSubDev() const;
    // Firmware versions of a switch broadcast reply, by MAC address.
    void UpdateVersion(const QJsonObject &reply);
    void analyseDataChange();
    static QString getDevTypeName(quint64 type);
    // The text of a status code (empty for 0 and while upgrading).
    static QString statusText(int status);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void checkStateToHeaderView(int state);

public slots:
    void onCheckStateChange(int state);
    void updateUpgradeModel();

private:
    KvSubDevInfo *rowObject(const QModelIndex &index) const;

    QStringList m_headers;
    QList<KvSubDevInfo *> m_rows;
};
