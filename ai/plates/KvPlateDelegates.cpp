#include "KvPlateDelegates.h"

#include "KvImageButtons.h"
#include "KvTreeView.h"
#include "ResFun.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {

constexpr int kDeviceMode = 0;
constexpr int kCsvMode = 1;
constexpr int kCaptureMode = 2;
const char *const kNoBox = "UnShowCheckBox";

QString plateImage(const char *name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"));
}

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

kvLPDelegate::kvLPDelegate(int mode, QObject *parent) : QStyledItemDelegate(parent), m_mode(mode)
{
    // Never shown: the style draws the cell buttons with their looks.
    m_editButton = new SSPushButton;
    m_editButton->setBorderImage(plateImage("Equipmentmanagement/Edit"), 3, 20, 6, 0);
    m_statusButton = new QPushButton;
    m_statusButton->setStyleSheet(QStringLiteral("background: transparent;"));
    const char *const icons[] = {"faceID/Lp_Init", "faceID/Lp_Uploading", "faceID/Lp_Failed", "faceID/Lp_Success"};
    for (int i = 0; i < 4; ++i)
        m_statusIcons[i] = QIcon(plateImage(icons[i]));
}

kvLPDelegate::~kvLPDelegate()
{
    delete m_editButton;
    delete m_statusButton;
}

QRect kvLPDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2,
                 kButtonSize, kButtonSize);
}

int kvLPDelegate::editColumn() const
{
    if (m_mode == kDeviceMode)
        return 1;
    return (m_mode == kCsvMode || m_mode == kCaptureMode) ? 2 : -1;
}

int kvLPDelegate::statusColumn() const
{
    return (m_mode == kCsvMode || m_mode == kCaptureMode) ? 1 : -1;
}

QString kvLPDelegate::statusText(int status)
{
    static const QStringList texts{QStringLiteral("Not Import"), QStringLiteral("Importing"),
                                   QStringLiteral("Import failed"), QStringLiteral("successfully Imported")};
    return status >= 0 && status < texts.size() ? texts.at(status) : texts.first();
}

void kvLPDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.isValid() && index.column() == 0) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void kvLPDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);

    const QRect rect = buttonRect(option.rect);
    if (index.column() == editColumn()) {
        QStyleOptionButton button;
        button.rect = rect;
        button.state = QStyle::State_Enabled;
        if (rect.contains(m_mousePos)) {
            if (m_buttonState == 0)
                button.state |= QStyle::State_MouseOver;
            else if (m_buttonState == 1)
                button.state |= QStyle::State_Sunken;
        }
        // The button's own style reads the image sheet set on it.
        m_editButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_editButton);
    } else if (index.column() == statusColumn()) {
        QStyleOptionButton button;
        button.rect = rect;
        button.state = QStyle::State_Enabled;
        button.iconSize = QSize(kButtonSize, kButtonSize);
        const int status = index.data(kStatusRole).toInt();
        if (status == 0)
            button.state |= QStyle::State_Off;
        button.icon = (status >= 0 && status <= 3) ? m_statusIcons[status] : m_statusIcons[0];
        m_statusButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_statusButton);
    }
}

bool kvLPDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (!mouse)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);

    if (index.column() == 0) {
        if (type != QEvent::MouseButtonPress || me->button() != Qt::LeftButton)
            return false;
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QRect box = styleOf(opt)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
        if (!box.contains(me->pos()))
            return false;
        const int state = index.data(Qt::CheckStateRole).toInt();
        model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    const QRect rect = buttonRect(option.rect);
    if (index.column() == statusColumn()) {
        if (type == QEvent::MouseMove && rect.contains(me->pos()))
            QToolTip::showText(me->globalPos(), statusText(index.data(kStatusRole).toInt()), nullptr, QRect(), kTipMs);
        return false;
    }
    if (index.column() != editColumn())
        return false;
    m_mousePos = me->pos();
    m_buttonState = -1;
    const bool inside = rect.contains(m_mousePos);
    const bool left = me->button() == Qt::LeftButton;
    if (type == QEvent::MouseButtonPress) {
        if (left && inside)
            m_buttonState = 1;
    } else if (type == QEvent::MouseButtonRelease) {
        if (left && inside)
            emit EditLPinfo(index.row());
    } else if (type == QEvent::MouseMove && inside) {
        QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        m_buttonState = 0;
    }
    return false;
}

KvLicensePlateDelegate::KvLicensePlateDelegate(QObject *) : QStyledItemDelegate(nullptr) {}

void KvLicensePlateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

void KvLicensePlateDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.isValid()) {
        option->index = index;
        const QVariant v = index.data(kCheckRole);
        if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kNoBox)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(v.toInt());
        }
    }
    QStyledItemDelegate::initStyleOption(option, index);
    // The tree model's dark node colour is made for light panels: on the
    // theme's dark panel the channel names could hardly be read, so the rows
    // take the view's own text colour.
    kvUseViewTextColour(option);
}

bool KvLicensePlateDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(kCheckRole);
    // The root shows no box and so takes no click.
    if (!value.isValid() || value.toString() == QLatin1String(kNoBox))
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick)
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRect box = styleOf(opt)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton || !box.contains(me->pos()))
        return false;
    if (type == QEvent::MouseButtonRelease)
        return false;
    const int state = value.toInt();
    if (state == Qt::Unchecked || state == Qt::PartiallyChecked)
        model->setData(index, int(Qt::Checked), kCheckRole);
    else if (state == Qt::Checked)
        model->setData(index, int(Qt::Unchecked), kCheckRole);
    return true;
}
