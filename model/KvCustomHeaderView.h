#pragma once
// Horizontal table header with a check box and its label in chosen sections
// (the device table's sections 0 and 8). The table's model tells the header
// the state to draw; a click on a box tells the model to check or uncheck
// every row of that section.
#include <QHeaderView>
#include <QMap>
#include <QString>

class QCheckBox;

// One header check box.
struct _KvHEADERTINFO {
    int checkState = Qt::Unchecked; // Qt::CheckState: 0 unchecked, 1 partly, 2 checked
    QString text;                   // label beside the box, may be empty
};

class KvCustomHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kBoxLeft = 3;
    static constexpr int kBoxWidth = 200;
    static constexpr int kBoxHeight = 16;

    KvCustomHeaderView(const QMap<int, _KvHEADERTINFO> &boxes, Qt::Orientation orientation,
                       QWidget *parent = nullptr);
    ~KvCustomHeaderView() override;

    // Stored state of a section with a box: 0 unchecked, 1 partly, 2
    // checked; 0 for a section without a box.
    int getCheckStatus(int section) const;
    // The box's hit and drawing area: 3 px after the sizes of the sections
    // numbered before it, vertically centred, 200 x 16.
    QRect checkBoxRect(int section) const;

signals:
    // The operator clicked a box: true when it became checked.
    void checkStateCustomChange(bool checked, int section);

public slots:
    void onCheckStateChangeToCustomTable(Qt::CheckState state, int section);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QMap<int, _KvHEADERTINFO> m_boxes;
    // Only lends its style and palette (white label) to the drawn boxes.
    QCheckBox *m_styleBox = nullptr;
};
