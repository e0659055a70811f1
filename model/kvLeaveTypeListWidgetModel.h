#pragma once
// The leave group names of the leave setup page, edited in place; its
// delegate draws the names from kNameRole.
#include <QAbstractListModel>
#include <QStringList>

class kvLeaveTypeListWidgetModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kNameRole = Qt::UserRole + 1;

    explicit kvLeaveTypeListWidgetModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Renames the row whatever the role, then asks the page to close its editor.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Replaces the names without telling the views (updateWidgetSlot does).
    void setSrcData(const QStringList &names);
    void addListItem(const QString &name);
    void deleteItem(int row);
    // The row's name; empty for a row outside the list.
    QString getData(int row) const;

signals:
    void closeEditor(int row);

public slots:
    void updateWidgetSlot();

private:
    QStringList m_names;
};
