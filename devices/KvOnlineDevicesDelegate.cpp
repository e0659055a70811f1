#include "KvOnlineDevicesDelegate.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvImageButtons.h"
#include "KvOnlineDevicesModel.h"
#include "KvOverrideCursor.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

namespace {
constexpr int kAddTip = 500;
constexpr int kEditTip = 74;
constexpr int kInitialiseTip = 2354;
constexpr int kRecoverTip = 1759;

QString image(const char *name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"));
}

SSPushButton *makeButton(const char *name)
{
    auto *button = new SSPushButton;
    button->setBorderImage(image(name), 3, 20, 6, 0);
    return button;
}

int vendorOf(const QModelIndex &index)
{
    return DeviceIteminfo::getVendor(int(index.data(KvOnlineDevicesModel::FactoryTypeRole).toLongLong()));
}

bool lockedModel(const QModelIndex &index)
{
    const auto *model = qobject_cast<const KvOnlineDevicesModel *>(index.model());
    return model && model->operationLocked();
}
} // namespace

KvOnlineDevicesDelegate::KvOnlineDevicesDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_p2pButton = new QPushButton;
    m_p2pButton->setObjectName(QStringLiteral("TableP2Pbtn"));
    // The style sheet's picture of this never shown button comes out as a
    // dot when the style draws it for a cell: the picture goes as the icon.
    m_p2pIcon = QIcon(image("Equipmentmanagement/P2P"));
    m_p2pHoverIcon = QIcon(image("Equipmentmanagement/P2P_hover"));
    m_addButton = makeButton("playback/Zoom+Timeline");
    m_editButton = makeButton("Equipmentmanagement/Edit");
    m_recoverButton = makeButton("Equipmentmanagement/Key");
    const KvAppSettings *settings = KvAppSettings::instance();
    m_tolva = settings && settings->isTolva;
}

KvOnlineDevicesDelegate::~KvOnlineDevicesDelegate()
{
    delete m_p2pButton;
    delete m_addButton;
    delete m_editButton;
    delete m_recoverButton;
}

int KvOnlineDevicesDelegate::toolTipId(int kind, bool activated)
{
    switch (kind) {
    case KindAdd:
        return kAddTip;
    case KindEdit:
        return activated ? kEditTip : kInitialiseTip;
    default:
        return kRecoverTip;
    }
}

QList<int> KvOnlineDevicesDelegate::buttonsOf(const QModelIndex &index, bool tolva)
{
    const bool added = index.data(KvOnlineDevicesModel::AddedRole).toBool();
    const bool activated = index.data(KvOnlineDevicesModel::ActivatedRole).toBool();
    if (tolva && vendorOf(index) != 0)
        return !added && activated ? QList<int>{KindAdd} : QList<int>{};
    if (!added && activated) {
        QList<int> kinds{KindAdd, KindEdit};
        if (index.data(KvOnlineDevicesModel::TypeTextRole).toString() != QLatin1String("SWITCH")
            && index.data(KvOnlineDevicesModel::MulticastRole).toBool())
            kinds << KindRecover;
        return kinds;
    }
    return {KindEdit};
}

QRect KvOnlineDevicesDelegate::centredSquare(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2,
                 kButtonSize, kButtonSize);
}

QRect KvOnlineDevicesDelegate::buttonRect(const QRect &cell, int i, int n)
{
    const int total = kButtonSize * n + kButtonSpacing * (n - 1);
    const int left = cell.left() + (cell.width() - total) / 2 + (kButtonSize + kButtonSpacing) * i;
    return QRect(left, cell.top() + (cell.height() - kButtonSize) / 2, kButtonSize, kButtonSize);
}

bool KvOnlineDevicesDelegate::locked(const QModelIndex &index) const
{
    return lockedModel(index);
}

void KvOnlineDevicesDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.column() == KvOnlineDevicesModel::kCheckColumn && !index.data(KvOnlineDevicesModel::AddedRole).toBool()) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void KvOnlineDevicesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (index.column() == KvOnlineDevicesModel::kP2PColumn) {
        if (!index.data(KvOnlineDevicesModel::HasP2PRole).toBool())
            return;
        QStyleOptionButton button;
        button.rect = centredSquare(option.rect);
        button.state = QStyle::State_Enabled;
        const bool lit = button.rect.contains(m_mousePos);
        if (lit)
            button.state |= QStyle::State(m_p2pState);
        button.icon = lit && m_p2pState != 0 ? m_p2pHoverIcon : m_p2pIcon;
        button.iconSize = button.rect.size();
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_p2pButton);
        return;
    }
    if (index.column() != KvOnlineDevicesModel::kOperationColumn)
        return;
    const QList<int> kinds = buttonsOf(index, m_tolva);
    const bool activated = index.data(KvOnlineDevicesModel::ActivatedRole).toBool();
    const bool ownVendor = vendorOf(index) == 0;
    if (kinds.size() == 1 && kinds.first() == KindEdit)
        m_editButton->setBorderImage(
            image(activated ? "Equipmentmanagement/Edit" : "Equipmentmanagement/initialization"), 3, 20, 6, 0);
    else
        m_editButton->setBorderImage(image("Equipmentmanagement/Edit"), 3, 20, 6, 0);
    for (int i = 0; i < kinds.size(); ++i) {
        const int kind = kinds.at(i);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect, i, kinds.size());
        button.state = kind == KindAdd || ownVendor ? QStyle::State_Enabled : QStyle::State_Off;
        if (button.rect.contains(m_mousePos))
            button.state |= QStyle::State(m_states[kind]);
        if (locked(index))
            button.state &= ~QStyle::State_Enabled;
        QWidget *widget = kind == KindAdd ? static_cast<QWidget *>(m_addButton)
                          : kind == KindEdit ? static_cast<QWidget *>(m_editButton)
                                             : static_cast<QWidget *>(m_recoverButton);
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
}

bool KvOnlineDevicesDelegate::restoreCursor() { return kvwidgets::restoreHandCursor(); }

bool KvOnlineDevicesDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    restoreCursor();
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    if (m_tolva && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (locked(index))
            return false;
        if (!index.data(KvOnlineDevicesModel::AddedRole).toBool()
            && index.data(KvOnlineDevicesModel::ActivatedRole).toBool())
            emit AddDeviceRequest(index.row());
        return true;
    }
    switch (index.column()) {
    case KvOnlineDevicesModel::kActivationColumn:
        if (event->type() == QEvent::MouseMove && option.rect.contains(static_cast<QMouseEvent *>(event)->pos()))
            QToolTip::showText(static_cast<QMouseEvent *>(event)->globalPos(),
                               index.data(KvOnlineDevicesModel::ActivationTipRole).toString(), nullptr, QRect(),
                               kTooltipMs);
        return true;
    case KvOnlineDevicesModel::kP2PColumn:
        return p2pEvent(event, option, index);
    case KvOnlineDevicesModel::kOperationColumn:
        return operationEvent(event, option, index);
    case KvOnlineDevicesModel::kCheckColumn:
        return checkEvent(event, model, option, index);
    default:
        return false;
    }
}

bool KvOnlineDevicesDelegate::checkEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    if (!box.contains(mouse->pos()))
        return false;
    const int state = index.data(Qt::CheckStateRole).toInt();
    model->setData(index, state == Qt::Checked ? int(Qt::Unchecked) : int(Qt::Checked), Qt::CheckStateRole);
    return true;
}

bool KvOnlineDevicesDelegate::p2pEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.data(KvOnlineDevicesModel::HasP2PRole).toBool())
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseMove)
        return true;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    m_mousePos = mouse->pos();
    m_p2pState = 0;
    if (!centredSquare(option.rect).contains(m_mousePos))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        m_p2pState |= QStyle::State_Sunken;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() == Qt::LeftButton)
            emit GetP2PIDInfoRequest(index.row());
    } else {
        m_p2pState |= QStyle::State_MouseOver;
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    }
    return true;
}

bool KvOnlineDevicesDelegate::operationEvent(QEvent *event, const QStyleOptionViewItem &option,
                                             const QModelIndex &index)
{
    if (locked(index))
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseMove)
        return false;
    const QList<int> kinds = buttonsOf(index, m_tolva);
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    m_mousePos = pos;
    const bool ownVendor = vendorOf(index) == 0;
    if (kinds.size() == 1 && kinds.first() == KindEdit) {
        if (!ownVendor)
            return false;
        if (buttonRect(option.rect, 0, 1).contains(pos))
            handleButton(event, KindEdit, index);
        return true;
    }
    for (int i = 0; i < kinds.size(); ++i) {
        if (i > 0 && !ownVendor)
            return false;
        if (buttonRect(option.rect, i, kinds.size()).contains(pos))
            handleButton(event, kinds.at(i), index);
    }
    return true;
}

void KvOnlineDevicesDelegate::handleButton(QEvent *event, int kind, const QModelIndex &index)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int clear = ~int(QStyle::State_MouseOver | QStyle::State_Sunken);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_states[kind] = (m_states[kind] & clear) | QStyle::State_Sunken;
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton) {
            if (kind == KindAdd)
                emit AddDeviceRequest(index.row());
            else if (kind == KindEdit)
                emit EidtedDevInfoRequest(index.row());
            else
                emit RecoverPwd(index.row());
        }
        m_pressed = false;
        break;
    default:
        m_states[kind] = (m_states[kind] & clear) | QStyle::State_MouseOver;
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        if (!m_pressed)
            QToolTip::showText(mouse->globalPos(),
                               LoadStringFromID(toolTipId(kind, index.data(KvOnlineDevicesModel::ActivatedRole).toBool())),
                               nullptr, QRect(), kTooltipMs);
        break;
    }
}
