#pragma once
// The manual check-in corrections of one person on the fill-check page: a
// check box column whose summary drives the header's select-all box, the
// row number, the page's edit button column and the record's values.
#include "FillCheckInfo.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class KvPersonFillCheckModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KvPersonFillCheckModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the check state of a row; true in every case.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Shows these records (not owned; the page keeps them alive while shown).
    void getFillCheckInfo(QList<FillCheckInfo *> infos);
    // The ticked records, in row order.
    QList<FillCheckInfo *> getCheckPersonInfo() const;
    // Emits the header's summary: 0 none ticked, 1 some, 2 all.
    void analyseDataChange();

    QStringList headers;
    QList<FillCheckInfo *> fillCheckList;

signals:
    void checkstatetoheadview(int state);

public slots:
    void oncheckstatechange(int state);
};
