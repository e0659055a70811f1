#pragma once
// Table of a device's face groups or plate groups: a private copy of each
// group object, one row per group in ascending Id order. Edits change the
// copies only; the page reads them back whole when it saves.
#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

class KvAlarmConfigBtn;

class KvFaceGroupsConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { PolicyRole = 1280, CanDelRole = 1281, EditorPolicyRole = 1282, EnabledRole = 1283, IdRole = 1284 };

    explicit KvFaceGroupsConfigModel(QObject *parent = nullptr);
    ~KvFaceGroupsConfigModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void initData(const QMap<qint64, QJsonObject> &groups);
    void clearData();
    void addData(const QJsonObject &group);
    void deleteData(int id);
    void GetCurGroupsInfo(QJsonArray &out) const;
    void GetBatchCurGroupsInfo(QJsonArray &out, int start) const;
    int getGroupinfoCout() const { return m_groupMap.size(); }
    bool isArrivalslimit() const;
    // The groups in ascending Id order.
    QList<QJsonObject> groups() const;

public slots:
    void setdataChange(KvAlarmConfigBtn *button);

private:
    void setHorizontalHeaderList();
    QJsonObject *groupAt(int row) const;
    void freeAll();

    QStringList m_headerList;
    QMap<int, QJsonObject *> m_groupMap;
};
