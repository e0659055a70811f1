#include "KvScheduleDelegate.h"

#include "KvImageButtons.h"
#include "KvScheduleModel.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

KvScheduleDelegate::KvScheduleDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_editBtn(new SSPushButton)
    , m_deleteBtn(new SSPushButton)
{
    m_editBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit")), 3, 20, 6, 0);
    m_deleteBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete")), 3, 20, 6, 0);
}

KvScheduleDelegate::~KvScheduleDelegate() = default;

QRect KvScheduleDelegate::getBtnRect(const QStyleOptionViewItem &option)
{
    const QRect r = option.rect;
    const int w = r.right() - r.left() + 1;
    return QRect(r.left() + (w - kBtnSize) / 2, r.top() + (r.height() - kBtnSize) / 2, kBtnSize, kBtnSize);
}

void KvScheduleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
    QStyleOptionButton button;
    button.rect = getBtnRect(option);
    button.state = QStyle::State_Enabled;
    const int look = index.data(kStateRole).toInt();
    if (look == 1) {
        button.state |= QStyle::State_MouseOver;
        button.state &= ~QStyle::State_Sunken;
    } else if (look == 2) {
        button.state |= QStyle::State_Sunken;
        button.state &= ~QStyle::State_MouseOver;
    }
    if (index.column() == kDeleteColumn)
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_deleteBtn.get());
    else if (index.column() == kEditColumn)
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_editBtn.get());
    m_lastPainted = index;
}

void KvScheduleDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.isValid() || index.column() != 0)
        return;
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
}

bool KvScheduleDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    QApplication::restoreOverrideCursor();
    if (!(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    auto *schedules = qobject_cast<KvScheduleModel *>(model);
    const int column = index.column();
    const QEvent::Type t = event->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove;
    if (!mouse)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    if (column == kEditColumn || column == kDeleteColumn) {
        const QRect rect = getBtnRect(option);
        m_mousePos = me->localPos().toPoint();
        const bool inside = rect.contains(m_mousePos);
        if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton && inside) {
            if (schedules)
                schedules->setIconState(index, 2);
        } else if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton && inside) {
            if (schedules)
                schedules->setIconState(index, 0);
            emit OperateReq(index.row(), column);
        } else if (t == QEvent::MouseMove) {
            if (inside) {
                if (schedules)
                    schedules->setIconState(index, 1);
                QApplication::setOverrideCursor(Qt::PointingHandCursor);
            } else if (schedules) {
                if (index == QModelIndex(m_lastPainted))
                    schedules->setIconState(index, 0);
                else
                    schedules->clearIconState();
            }
        }
        return false;
    }
    if (column == 0 && t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
        if (box.contains(me->localPos().toPoint())) {
            const int state = index.data(Qt::CheckStateRole).toInt();
            model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return true;
        }
    }
    return false;
}
