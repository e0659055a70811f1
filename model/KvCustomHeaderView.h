#pragma once
// Horizontal table header with a check box and its label in chosen columns
// (the device table's columns 0 and 8). The table's model tells the header
// the state to draw; a click on a box tells the model to check or uncheck
// every row of that column.
#include <QHeaderView>
#include <QMap>
#include <QPair>
#include <QString>

// Column -> (check state, label) of the header's check boxes.
typedef QMap<int, QPair<Qt::CheckState, QString>> _KvHEADERTINFO;

class KvCustomHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kBoxLeft = 3;
    static constexpr int kBoxWidth = 199;

    KvCustomHeaderView(const _KvHEADERTINFO &info, Qt::Orientation orientation, QWidget *parent = nullptr);

    // Stored state of a mapped column: 0 unchecked, 1 partly, 2 checked; 0
    // for a column without a box.
    int getCheckStatus(int column) const;
    // The area of a column's box and label (left + 3, 199 wide, within the section).
    QRect checkBoxRect(int logicalIndex) const;

signals:
    // The operator clicked a box: true when it was not checked (it becomes checked).
    void checkStateCustomChange(bool checked, int column);

public slots:
    void onCheckStateChangeToCustomTable(Qt::CheckState state, int column);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect boxRectIn(const QRect &section) const;

    _KvHEADERTINFO m_info;
};
