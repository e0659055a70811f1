#include "KvFaceConfigDelegate.h"

#include "KvApplyToDeviceModel.h"
#include "KvFaceConfigModel.h"
#include "KvImageButtons.h"
#include "ResFun.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

constexpr int kRowNumberGap = 6;
constexpr int kRowNumberWidth = 50;

QString faceListImage(const char *name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"));
}

SSPushButton *faceListButton(const char *image)
{
    auto *button = new SSPushButton;
    button->setBorderImage(faceListImage(image), 3, 20, 6, 0);
    return button;
}

} // namespace

KvFaceConfigDelegate::KvFaceConfigDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // Never shown: the style draws the cell buttons with their looks.
    m_editButton = faceListButton("Equipmentmanagement/Edit");
    m_deleteButton = faceListButton("Equipmentmanagement/delete");
}

KvFaceConfigDelegate::~KvFaceConfigDelegate()
{
    delete m_editButton;
    delete m_deleteButton;
}

void KvFaceConfigDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
}

QRect KvFaceConfigDelegate::getCheckBoxRect(const QStyleOptionViewItem &option)
{
    // The face tables share one check-box geometry.
    return KvApplyToDeviceDelegate::getCheckBoxRect(option);
}

QRect KvFaceConfigDelegate::editButtonRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - 2 * kButtonSize - kButtonGap) / 2,
                 cell.top() + (cell.height() - kButtonSize) / 2, kButtonSize, kButtonSize);
}

QRect KvFaceConfigDelegate::deleteButtonRect(const QRect &cell)
{
    return editButtonRect(cell).translated(kButtonSize + kButtonGap, 0);
}

void KvFaceConfigDelegate::paintButton(QPainter *painter, const QRect &rect, SSPushButton *source) const
{
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled;
    if (rect.contains(m_mousePos)) {
        if (m_buttonState == StateHover)
            button.state |= QStyle::State_MouseOver;
        else if (m_buttonState == StatePressed)
            button.state |= QStyle::State_Sunken;
    }
    // The button's own style reads the image sheet set on it; the same
    // drawing once the application carries a sheet of its own.
    source->style()->drawControl(QStyle::CE_PushButton, &button, painter, source);
}

void KvFaceConfigDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);

    if (index.column() == 0) {
        const bool checked = index.data(KvFaceConfigModel::kCheckRole).toBool();
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        box.iconSize = QSize(kCheckIconSize, kCheckIconSize);
        box.icon = QIcon(faceListImage(checked ? "playback/Checkbox_selected" : "playback/Checkbox_unselected"));
        box.rect = getCheckBoxRect(option);
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter);
        painter->save();
        painter->setPen(Qt::black);
        painter->drawText(QRect(box.rect.right() + kRowNumberGap, box.rect.top(), kRowNumberWidth, box.rect.height()),
                          QString::number(index.row() + 1));
        painter->restore();
    } else if (index.column() == 4) {
        paintButton(painter, editButtonRect(option.rect), m_editButton);
        paintButton(painter, deleteButtonRect(option.rect), m_deleteButton);
    }
}

bool KvFaceConfigDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    if (index.column() == 0) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !getCheckBoxRect(option).contains(mouse->pos()))
            return false;
        const bool checked = index.data(KvFaceConfigModel::kCheckRole).toBool();
        model->setData(index, checked ? 0 : 2, KvFaceConfigModel::kCheckRole);
        return true;
    }
    if (index.column() == 4)
        return OperateEvent(event, option, index);
    return false;
}

bool KvFaceConfigDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                         || type == QEvent::MouseMove;
    m_buttonState = StateNone;
    m_handled = true;
    if (!isMouse)
        return m_handled;
    auto *mouse = static_cast<QMouseEvent *>(event);
    m_mousePos = mouse->pos();
    const QRect rects[] = {editButtonRect(option.rect), deleteButtonRect(option.rect)};
    for (int i = 0; i < 2; ++i) {
        const bool isDelete = i == 1;
        const bool inside = rects[i].contains(m_mousePos);
        const bool left = mouse->button() == Qt::LeftButton;
        switch (type) {
        case QEvent::MouseButtonPress:
            m_handled = false;
            if (left && inside && (!isDelete || index.data(Qt::StatusTipRole).toBool()))
                m_buttonState = StatePressed;
            break;
        case QEvent::MouseButtonRelease:
            if (left && inside) {
                if (isDelete)
                    emit DelInfo(index.row());
                else
                    emit EditInfo(index.row());
            }
            break;
        case QEvent::MouseMove:
            if (inside)
                m_buttonState = StateHover;
            break;
        default: break;
        }
    }
    return m_handled;
}
