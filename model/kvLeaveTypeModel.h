#pragma once
// The leave types of the selected leave group: a check box per row for
// deleting several at once, the header's select-all state, and the names,
// renamed in place by the page's editor.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class kvLeaveTypeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role of column 0's check state (a bool), read and written by the
    // page's delegate.
    static constexpr int kCheckRole = Qt::UserRole + 1024;

    kvLeaveTypeModel();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Shows these names, nothing checked.
    void setTypeInfo(const QStringList &names);
    QStringList getTypeinfoList() const;
    // Appends a name; names may repeat.
    void addTypeInfo(const QString &name);
    // Removes the checked types.
    void deleteGroupInfo();
    void updateHeaderView();
    void ShowGroupinfo();

signals:
    void changeCheckBox(Qt::CheckState state);
    void deleteBtnEnableSig(bool enable);

public slots:
    void changeSubCheckBox(Qt::CheckState state);

private:
    QStringList m_headers;
    QStringList m_names;
    QList<int> m_checkedRows; // in the order they were checked
};
