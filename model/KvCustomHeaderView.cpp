#include "KvCustomHeaderView.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

KvCustomHeaderView::KvCustomHeaderView(const QMap<int, _KvHEADERTINFO> &boxes, Qt::Orientation orientation,
                                       QWidget *parent)
    : QHeaderView(orientation, parent), m_boxes(boxes), m_styleBox(new QCheckBox)
{
    m_styleBox->setStyleSheet(QStringLiteral("color: #ffffff;"));
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

KvCustomHeaderView::~KvCustomHeaderView()
{
    delete m_styleBox;
}

int KvCustomHeaderView::getCheckStatus(int section) const
{
    const auto it = m_boxes.constFind(section);
    return it == m_boxes.constEnd() ? int(Qt::Unchecked) : it->checkState;
}

void KvCustomHeaderView::onCheckStateChangeToCustomTable(Qt::CheckState state, int section)
{
    const auto it = m_boxes.find(section);
    if (it == m_boxes.end())
        return;
    it->checkState = state;
    updateSection(section);
}

QRect KvCustomHeaderView::checkBoxRect(int section) const
{
    // By section number on purpose: the box stays where the unmoved,
    // unscrolled section would be.
    int x = kBoxLeft;
    for (int s = 0; s < section; ++s)
        x += sectionSize(s);
    return QRect(x, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
}

void KvCustomHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const auto it = m_boxes.constFind(logicalIndex);
    if (it == m_boxes.constEnd()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    QStyleOptionButton box;
    box.initFrom(m_styleBox);
    box.state = QStyle::State_Enabled;
    if (it->checkState == Qt::Checked)
        box.state |= QStyle::State_On;
    else if (it->checkState == Qt::PartiallyChecked)
        box.state |= QStyle::State_NoChange;
    else
        box.state |= QStyle::State_Off;
    box.rect = checkBoxRect(logicalIndex);
    box.text = it->text;
    m_styleBox->style()->drawControl(QStyle::CE_CheckBox, &box, painter, m_styleBox);
    painter->restore();
}

void KvCustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int section = logicalIndex(visualIndexAt(event->pos().x()));
    const auto it = m_boxes.find(section);
    if (it == m_boxes.end() || !checkBoxRect(section).contains(event->pos())) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    const bool checked = it->checkState != Qt::Checked;
    it->checkState = checked ? Qt::Checked : Qt::Unchecked;
    updateSection(section);
    emit checkStateCustomChange(checked, section);
}
