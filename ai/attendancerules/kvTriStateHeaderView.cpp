/*
 * Draws a select-all box in section 0 of a header and keeps its three-state value. A press on the
 * box changes the value and announces it by signal, while the table reports its own changes
 * through a slot that just stores and repaints.
 */
#include "kvTriStateHeaderView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
const QRect kBox(3, 9, 13, 13);
}

kvTriStateHeaderView::kvTriStateHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    m_checkBox.setObjectName(QStringLiteral("HeadercheckBox"));
    setSectionsClickable(true);
    // The box starts at 9 and is 13 high, so the header becomes at least 2 * 9 + 13 = 31 pixels
    // tall.
    fitHeaderToCheckBox(this, kBox);
}

QRect kvTriStateHeaderView::checkBoxRect(int logicalIndex) const
{
    int x = kBox.x();
    for (int i = 0; i < logicalIndex; ++i)
        x += sectionSize(i);
    return QRect(x, kBox.y(), kBox.width(), kBox.height());
}

void kvTriStateHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    if (logicalIndex != 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
    } else {
        QStyleOptionButton option;
        option.rect = kBox;
        option.state = QStyle::State_Enabled;
        option.state |= m_checkState == Qt::Checked        ? QStyle::State_On
                        : m_checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                               : QStyle::State_Off;
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &option, painter, &m_checkBox);
    }
    painter->restore();
}

void kvTriStateHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    if (logicalIndexAt(p.x()) != 0 || !onCheckBox(p)) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    // A partly checked box becomes checked; the next press clears it.
    m_checkState = m_checkState == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    updateSection(0);
    emit checkStateChange(m_checkState);
}

// QRect edges are inclusive: x runs from 3 to 16 and y from 9 to 22, one pixel beyond the box on
// the right and at the bottom.
bool kvTriStateHeaderView::onCheckBox(const QPoint &p) const { return kBox.adjusted(0, 0, 1, 1).contains(p); }

void kvTriStateHeaderView::onCheckStateChangeToTable(Qt::CheckState state)
{
    // No signal goes out from here, or the table's own report would come back to it as a command.
    m_checkState = state;
    updateSection(0);
}
