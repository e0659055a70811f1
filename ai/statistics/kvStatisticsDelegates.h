#pragma once
// Check boxes of the statistics trees. Each feature keeps its own tick in a
// role of the device tree model; a node answering "UnShowCheckBox" there
// has no box. The delegates draw the box from the role and turn clicks on it
// into a new tick written back through the model.
#include <QStyledItemDelegate>

// What the three trees share; the members below choose the role and the
// click rules.
class KvStatisticsTickDelegate : public QStyledItemDelegate {
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    // single: one ticked channel per tree (cross-line counting, heat map):
    // every event on a row with a tick is taken and a press toggles between
    // 0 and 2. Otherwise only a left click on the box counts, a partly
    // ticked group becomes ticked, and the item must be enabled in the view.
    KvStatisticsTickDelegate(int role, bool single, QObject *parent);
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_role;
    bool m_single;
};

// The face statistics tick, also the human and vehicle page's.
class KvFaceStatisticsDelegate : public KvStatisticsTickDelegate {
public:
    explicit KvFaceStatisticsDelegate(QObject *parent = nullptr);
};

// The cross-line counting tick.
class kvCrossDelegate : public KvStatisticsTickDelegate {
public:
    explicit kvCrossDelegate(QObject *parent = nullptr);
};

// The heat-map tick.
class KvHeatMapDelegate : public KvStatisticsTickDelegate {
public:
    explicit KvHeatMapDelegate(QObject *parent = nullptr);
};
