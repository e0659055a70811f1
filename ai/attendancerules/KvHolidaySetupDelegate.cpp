#include "KvHolidaySetupDelegate.h"

#include "KvImageButtons.h"
#include "ResFun.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kButtonSide = 25;
} // namespace

kvCheckEditDelegate::kvCheckEditDelegate(int checkRole, int editColumn, QObject *parent)
    : kvButtonCellDelegate(parent), m_checkRole(checkRole), m_editColumn(editColumn)
{
    m_button = new SSPushButton;
    m_button->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true, "svg"), 3,
                             20, 6, 0);
}

kvCheckEditDelegate::~kvCheckEditDelegate() { delete m_button; }

QRect kvCheckEditDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.x() + (cell.width() - kButtonSide) / 2, cell.y() + (cell.height() - kButtonSide) / 2,
                 kButtonSide, kButtonSide);
}

void kvCheckEditDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    paintCell(painter, option, index);
    if (index.column() != m_editColumn)
        return;
    const QRect rect = buttonRect(option.rect);
    QStyle::State extra = QStyle::State_None;
    if (rect.contains(m_mousePos))
        extra = m_mouseState == 0 ? QStyle::State_MouseOver : m_mouseState == 1 ? QStyle::State_Sunken : extra;
    drawButton(painter, rect, extra, m_button);
}

void kvCheckEditDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.isValid() && index.column() == 0)
        addCheckIndicator(option, index.data(m_checkRole).toBool() ? Qt::Checked : Qt::Unchecked);
    kvButtonCellDelegate::initStyleOption(option, index);
}

bool kvCheckEditDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (index.column() == m_editColumn) {
        m_mouseState = -1;
        if (!mouse)
            return false;
        m_mousePos = mouse->localPos().toPoint();
        const bool inside = buttonRect(option.rect).contains(m_mousePos);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (inside && mouse->button() == Qt::LeftButton)
                m_mouseState = 1;
            return false;
        case QEvent::MouseButtonRelease:
            if (inside && mouse->button() == Qt::LeftButton)
                editReleased(index);
            return true;
        case QEvent::MouseMove:
            if (inside) {
                QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
                m_mouseState = 0;
            }
            return true;
        default:
            return false;
        }
    }
    if (index.column() == 0 && (index.flags() & Qt::ItemIsUserCheckable) && mouse &&
        mouse->button() == Qt::LeftButton && pressOnIndicator(event, option, index)) {
        model->setData(index, !index.data(m_checkRole).toBool(), m_checkRole);
        return true;
    }
    return false;
}

KvHolidaySetupDelegate::KvHolidaySetupDelegate(QObject *parent) : kvCheckEditDelegate(Qt::UserRole + 1, kEditColumn, parent)
{
}

void KvHolidaySetupDelegate::editReleased(const QModelIndex &index)
{
    emit modifyHoliday(index.sibling(index.row(), 1).data().toString());
}

void kvLeaveTypeListWidgetDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = index.data(kNameRole).toString();
    option->displayAlignment = Qt::AlignCenter;
    option->features |= QStyleOptionViewItem::HasDisplay;
}

QWidget *kvLeaveTypeListWidgetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                     const QModelIndex &) const
{
    return new QLineEdit(parent);
}

void kvLeaveTypeListWidgetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.data(kNameRole).toString());
}

void kvLeaveTypeListWidgetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                 const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), kNameRole);
}
