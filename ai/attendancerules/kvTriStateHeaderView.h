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
    // Whether a press at p lies on the box of section 0; its border line
    // just outside the 13 x 13 square counts as inside.
    virtual bool onCheckBox(const QPoint &p) const;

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

protected:
    // Only the 13 x 13 square itself takes the press.
    bool onCheckBox(const QPoint &p) const override { return checkBoxRect(0).contains(p); }
};
