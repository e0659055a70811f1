/*
 * Paints tree rows with an optional check box and, on a hovered row, a login or logout button, and
 * turns left clicks on either into a model or device change. The list type picks one check-state
 * role, which painting and click handling both read, so the box shown and the value toggled agree.
 * The two button widgets lend their look to the style and are not placed in the view, so a click
 * on them is found by testing the position against the rectangle they are drawn in. Without a
 * proxy model no button is drawn or acted on.
 */
#include "KvPlayBackModelDelege.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvEquipmentTable.h"
#include "KvImageButtons.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvGroupData.h"
#include "kvItemData.h"
#include "kvTreeModel.h"
#include "kvTreeTextColour.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStyleOptionButton>

namespace {

constexpr int kLoginButtonSize = 30;
constexpr int kGroupItemType = 3;
constexpr int kOffline = 1;
constexpr int kHoverNone = -1;
constexpr int kHoverOffline = 1;
// Indexed by list type, so the order has to follow the numbering in the header: type 4 gives
// EventPlaybackRole.
const int kRoles[] = {kvTree::PicturePlaybackRole, kvTree::PlaybackRole,       kvTree::TagPlaybackRole,
                      kvTree::SmartPlaybackRole,   kvTree::EventPlaybackRole, kvTree::BackupPlaybackRole};
// Text a row returns in place of a check state when it is to have no box. It is compared as a
// string before the value is read as a number.
const char kNoCheckBox[] = "UnShowCheckBox";

SSPushButton *makeButton(const char *image)
{
    auto *b = new SSPushButton(nullptr);
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), 3, 20, 6, 0);
    return b;
}

} // namespace

KvPlayBackModelDelege::KvPlayBackModelDelege(int listType, QObject *parent)
    : QStyledItemDelegate(parent), m_listType(listType)
{
    m_loginBtn = makeButton("Equipmentmanagement/logindev");
    m_logoutBtn = makeButton("Equipmentmanagement/logoutdev");
}

KvPlayBackModelDelege::~KvPlayBackModelDelege()
{
    // Both buttons are created without a parent, so no QObject tree deletes them.
    delete m_loginBtn;
    delete m_logoutBtn;
}

int KvPlayBackModelDelege::checkRole() const
{
    // A type outside 0 to 5 falls back to the basic page's role, so -1 and 6 act like type 1.
    return m_listType >= 0 && m_listType < int(sizeof kRoles / sizeof kRoles[0]) ? kRoles[m_listType]
                                                                                : kvTree::PlaybackRole;
}

QRect KvPlayBackModelDelege::getBtnLoginRect(const QStyleOptionViewItem &option) const
{
    const QRect r = option.rect;
    // QRect::right() is left + width - 1, hence the + 1. A row with right 199, top 40 and height
    // 36 gives x 170 and y 43, and the button's last column is 199 again.
    return QRect(r.right() - kLoginButtonSize + 1, r.top() + (r.height() - kLoginButtonSize) / 2, kLoginButtonSize, kLoginButtonSize);
}

void KvPlayBackModelDelege::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    option->index = index;
    const QVariant v = index.data(checkRole());
    // The base class looks at Qt::CheckStateRole and not at the page's role, so the indicator and
    // its state have to be set here.
    if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kNoCheckBox)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = static_cast<Qt::CheckState>(v.toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
    kvTree::useThemeTextColour(option);
}

void KvPlayBackModelDelege::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
    if (!m_proxy)
        return;
    const int hover = index.data(kvTree::ListHoverIntRole).toInt();
    // An invalid value converts to 0, which differs from kHoverNone, so validity is tested too.
    // Otherwise rows without the role would get a logout button.
    if (index.data(kvTree::ListHoverIntRole).isValid() && hover != kHoverNone) {
        QStyleOptionButton button;
        button.rect = getBtnLoginRect(option);
        button.state = QStyle::State_Enabled;
        QWidget *widget = hover == kHoverOffline ? static_cast<QWidget *>(m_loginBtn) : m_logoutBtn;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
}

bool KvPlayBackModelDelege::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    // This gate stands before the button test as well: a row that is not checkable or not enabled
    // gets no login click either.
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant value = model->data(index, checkRole());
    const bool handled = value.isValid();
    if (!handled)
        return false;
    // From here on the row counts as handled, so other events and other mouse buttons also return
    // true without changing anything.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return handled;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return handled;
    QStyleOptionViewItem opt(option);
    // The indicator's place depends on the option's features, so the copy is filled as for
    // painting before the style is asked.
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    const QPoint pos = mouse->localPos().toPoint();
    if (check.contains(pos) && value.toString() != QLatin1String(kNoCheckBox)) {
        // A partly checked row goes to Unchecked, because just Unchecked leads to Checked.
        model->setData(index, value.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked, checkRole());
        return handled;
    }
    if (!m_proxy || Model_ServiceLocator::kv_nLoginType != 0 || !getBtnLoginRect(option).contains(pos))
        return handled;
    auto *tree = qobject_cast<kvTreeModel *>(m_proxy->sourceModel());
    // The view's index belongs to the proxy and has to be mapped before the source tree can be
    // asked about it.
    const QModelIndex source = m_proxy->mapToSource(index);
    if (!tree || !source.isValid() || tree->objectTypeFromIndex(source) != kGroupItemType)
        return handled;
    auto *group = dynamic_cast<kvGroupData *>(tree->objectPointFromIndex(source));
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo *dev = group && devices ? devices->getDevItemByGrpID(group->getID()) : nullptr;
    if (!dev)
        return handled;
    const bool login = group->getStatus() == kOffline;
    if (login)
        dev->login(true, true, QString());
    else
        dev->logout(false, true, true, true);
    // The edition that logs in only the devices marked for it keeps the
    // operator's last choice, as the live tree's button does.
    if (kvedition::autoLoginOnly()) {
        dev->m_autoLogin = login;
        KvEquipmentTable table;
        table.modifyDeviceForAutoLogin(dev);
    }
    return handled;
}
