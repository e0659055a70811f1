#pragma once
// Horizontal headers of the attendance setting tables: a three-state
// select-all box drawn in section 0, clickable headings for sorting.
#include <QCheckBox>
#include <QHeaderView>

// Check-box headers draw their box at a fixed place: a header at least this
// tall shows it whole, with as much room below it as above.
inline void fitHeaderToCheckBox(QHeaderView *header, const QRect &box)
{
    header->setMinimumHeight(2 * box.top() + box.height());
}

class kvTriStateHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit kvTriStateHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    QRect checkBoxRect(int logicalIndex) const;
    Qt::CheckState checkState() const { return m_checkState; }

signals:
    void checkStateChange(Qt::CheckState state);

public slots:
    void onCheckStateChangeToTable(Qt::CheckState state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    Qt::CheckState m_checkState = Qt::Unchecked;
    QCheckBox m_checkBox; // style source only, never shown
};

// The holiday table's header.
class KvHolidaySetupHeaderView : public kvTriStateHeaderView {
    Q_OBJECT
public:
    using kvTriStateHeaderView::kvTriStateHeaderView;
};

// The leave sub-type table's header; the table does not sort, so a click
// on a heading only moves the indicator.
class KvLeaveTypeHeaderView : public kvTriStateHeaderView {
    Q_OBJECT
public:
    explicit KvLeaveTypeHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr)
        : kvTriStateHeaderView(orientation, parent)
    {
        setSortIndicatorShown(true);
    }
};
