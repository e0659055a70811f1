#pragma once
// One page of a device's face list: a copy of each face object and the
// rows the operator checked, in the order they were checked.
#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>

class KvFaceConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCheckRole = 2304;

    explicit KvFaceConfigModel(QObject *parent = nullptr);
    ~KvFaceConfigModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setInfo(const QList<QJsonObject> &faces);
    QList<int> getChkLs() const { return m_chkList; }
    void updateHeaderView();
    int headerState() const;

    QList<QJsonObject *> m_infoList;
    QList<int> m_chkList;

signals:
    void checkStateToHeaderView(int state);

public slots:
    void headerViewStateToTable(int state);

private:
    void setHorizontalHeaderList();
    bool isChecked(int row) const;

    QStringList m_headerList;
};
