#pragma once
// The list of weekly alarm schedules of the client's alarm linkage: a check
// box, the name, an edit and a delete button per row. Every change is stored
// through the schedule store; the first two rows ("OFF" and "ON") are never
// deleted and never count in the check summary.
#include "ScheduleInfo.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class KvScheduleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kButtonStateRole = Qt::UserRole + 1;
    static constexpr int kBuiltInRows = 2;
    static constexpr quint64 kScheduleOff = 1;
    static constexpr quint64 kScheduleOn = 2;

    // Copies the store's loaded schedules; the model owns its copies.
    explicit KvScheduleModel(KvScheduleStore *store, QObject *parent = nullptr);
    ~KvScheduleModel() override;

    const QList<ScheduleInfo *> &schedules() const { return m_schedules; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // 0 none (or at most the two built-in rows), 2 all, 1 some of the rows from the third on.
    int checkSummary() const;
    void analyseDataChange();
    void refresh();
    void setIconState(const QModelIndex &index, int state);
    void clearIconState();
    void addSchInfo(const QString &name, const quint8 *plan);
    void modifySchInfo(int row, const QString &name, const quint8 *plan);
    void deleteSchInfo(int row);
    bool deleteSelectInfo();

signals:
    void checkStateToHeaderView(int state);

public slots:
    void onCheckStateChange(int state);

private:
    QList<ScheduleInfo *> m_schedules;
    QStringList m_titles;
    QList<ScheduleInfo *> m_deleted;
    KvScheduleStore *m_store = nullptr;
};
