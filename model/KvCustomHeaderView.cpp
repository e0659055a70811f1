#include "KvCustomHeaderView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

KvCustomHeaderView::KvCustomHeaderView(const _KvHEADERTINFO &info, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_info(info)
{
    setSectionsClickable(true);
}

int KvCustomHeaderView::getCheckStatus(int column) const
{
    return m_info.contains(column) ? int(m_info.value(column).first) : int(Qt::Unchecked);
}

void KvCustomHeaderView::onCheckStateChangeToCustomTable(Qt::CheckState state, int column)
{
    if (!m_info.contains(column))
        return;
    m_info[column].first = state;
    updateSection(column);
}

QRect KvCustomHeaderView::boxRectIn(const QRect &section) const
{
    const QRect wanted(section.left() + kBoxLeft, section.top(), kBoxWidth, section.height());
    return wanted.intersected(section);
}

QRect KvCustomHeaderView::checkBoxRect(int logicalIndex) const
{
    const int x = sectionViewportPosition(logicalIndex);
    return boxRectIn(QRect(x, 0, sectionSize(logicalIndex), height()));
}

void KvCustomHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!m_info.contains(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    // The plain section (background and borders) without its title.
    QStyleOptionHeader header;
    initStyleOption(&header);
    header.rect = rect;
    header.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &header, painter, this);

    const auto &entry = m_info.value(logicalIndex);
    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = boxRectIn(rect);
    box.text = entry.second;
    box.state = QStyle::State_Enabled;
    if (entry.first == Qt::Checked)
        box.state |= QStyle::State_On;
    else if (entry.first == Qt::PartiallyChecked)
        box.state |= QStyle::State_NoChange;
    else
        box.state |= QStyle::State_Off;
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_CheckBox, &box, painter, this);
    painter->restore();
}

void KvCustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->pos());
    if (event->button() != Qt::LeftButton || !m_info.contains(logical)
        || !checkBoxRect(logical).contains(event->pos())) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    const bool checked = m_info.value(logical).first != Qt::Checked;
    m_info[logical].first = checked ? Qt::Checked : Qt::Unchecked;
    updateSection(logical);
    emit checkStateCustomChange(checked, logical);
}
