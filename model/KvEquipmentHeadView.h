#pragma once
// Horizontal header with a tri-state select-all check box in one column,
// shared by the list tables of many pages. The table's model sends the state
// to draw; a click on the box asks the model to check or uncheck every row.
#include <QHeaderView>

class QCheckBox;

class KvEquipmentHeadView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kBoxLeft = 3;
    static constexpr int kBoxTop = 9;
    static constexpr int kBoxSize = 13;

    KvEquipmentHeadView(int column, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~KvEquipmentHeadView() override;

    QRect checkBoxRect(int column) const;
    int state() const { return m_state; }

signals:
    void checkStateChange(int state);

public slots:
    void onCheckStateChangeToTable(int state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_column = 0;
    QCheckBox *m_checkBox = nullptr;
    int m_state = 0;
};
