#include "KvEquipmentHeadView.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

KvEquipmentHeadView::KvEquipmentHeadView(int column, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_column(column)
{
    // Never shown: only the widget argument when the style draws the box.
    m_checkBox = new QCheckBox;
    m_checkBox->setObjectName(QStringLiteral("HeadercheckBox"));
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

KvEquipmentHeadView::~KvEquipmentHeadView() { delete m_checkBox; }

QRect KvEquipmentHeadView::checkBoxRect(int column) const
{
    // 3 px into the section where the header shows it: the sum of the sections
    // before it while nothing is scrolled, and it follows a horizontal scroll.
    int x = sectionViewportPosition(column);
    if (x < 0 && isSectionHidden(column)) {
        x = 0;
        for (int i = 0; i < column; ++i)
            x += sectionSize(i);
    }
    return QRect(kBoxLeft + x, kBoxTop, kBoxSize, kBoxSize);
}

void KvEquipmentHeadView::onCheckStateChangeToTable(int state)
{
    m_state = state;
    updateSection(m_column);
}

void KvEquipmentHeadView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    if (logicalIndex == m_column) {
        QStyleOptionButton option;
        option.rect = checkBoxRect(logicalIndex);
        switch (m_state) {
        case Qt::Unchecked:
            option.state = QStyle::State_Enabled | QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            option.state = QStyle::State_Enabled | QStyle::State_NoChange;
            break;
        case Qt::Checked:
            option.state = QStyle::State_Enabled | QStyle::State_On;
            break;
        default:
            option.state = QStyle::State_Enabled;
            break;
        }
        style()->drawControl(QStyle::CE_CheckBox, &option, painter, m_checkBox);
    } else {
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }
    painter->restore();
}

void KvEquipmentHeadView::mousePressEvent(QMouseEvent *event)
{
    if (logicalIndexAt(event->pos().x()) != m_column || !checkBoxRect(m_column).contains(event->pos())) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_state = m_state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    updateSection(m_column);
    emit checkStateChange(m_state);
}
