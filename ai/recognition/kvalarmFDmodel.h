#pragma once
// The face group policies of a device as the AI alarm page shows them: one
// record per policy (policy, name, alarm on/off, similarity, linkage object,
// alarm channels), edited in place and read back whole for the save.
#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>
#include <QVariant>

class kvalarmFDmodel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kAlarmOutRole = Qt::UserRole + 8;
    using Record = QMap<QString, QVariant>;

    explicit kvalarmFDmodel(const QStringList &titles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setAlarmInfo(const QMap<int, Record> &rows);
    void ShowGroupinfo();
    const QMap<int, Record> &rows() const { return m_rows; }

public slots:
    void Setsimilaritydata(int row, int value);
    void SetEnabledata(int row, int value);

private:
    QMap<int, Record> m_rows;
    QStringList m_headerList;
    QStringList m_policyNames;
};
