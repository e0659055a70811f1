#include "kvAttendanceDelegates.h"

#include "KvAttendanceObj.h"
#include "KvAttendanceTableModel.h"
#include "KvImageButtons.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QString themePicture(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("PNG"));
}

SSPushButton *imageButton(const char *name, int direction, int cell, int kind)
{
    auto *b = new SSPushButton;
    b->setBorderImage(themePicture(name), direction, cell, kind, 0);
    return b;
}

// Draws a push button through the widget's own style, so that its style
// sheet (the border image) paints the picture.
void drawButton(const QStyleOptionButton &opt, QPainter *painter, const QWidget *widget)
{
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &opt, painter, widget);
}

constexpr int kDetailCell = 48;
constexpr int kDetailKind = 6;
constexpr int kSlicesSideBySide = 3;

} // namespace

KvAttendanceTableDelegate::KvAttendanceTableDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_detailButton = imageButton("faceID/attendance_detail", kSlicesSideBySide, kDetailCell, kDetailKind);
    m_lateButton = imageButton("faceID/attendance_late", 0, 0, 0);
    m_leaveEarlyButton = imageButton("faceID/attendance_leaveearly", 0, 0, 0);
    m_iconButton = new QPushButton;
    m_iconButton->setStyleSheet(QStringLiteral("border:1px;"));
    m_normalIcon = QIcon(themePicture("faceID/attendance_normal"));
    m_lateIcon = QIcon(themePicture("faceID/attendance_late"));
    m_leaveEarlyIcon = QIcon(themePicture("faceID/attendance_leaveearly"));
    m_absenceIcon = QIcon(themePicture("faceID/attendance_absence"));
}

KvAttendanceTableDelegate::~KvAttendanceTableDelegate()
{
    delete m_detailButton;
    delete m_lateButton;
    delete m_leaveEarlyButton;
    delete m_iconButton;
}

QRect KvAttendanceTableDelegate::iconRect(const QRect &cell)
{
    constexpr int side = 25;
    return QRect(cell.left() + (cell.width() - side) / 2, cell.top() + (cell.height() - side) / 2, side, side);
}

void KvAttendanceTableDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.isValid())
        QStyledItemDelegate::initStyleOption(option, index);
}

void KvAttendanceTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);

    const int column = index.column();
    const QRect icon = iconRect(option.rect);
    if (column == DetailColumn) {
        QStyleOptionButton button;
        button.rect = icon;
        button.state = QStyle::State_Enabled;
        if (icon.contains(m_mousePos)) {
            if (m_pointerState == PointerOver)
                button.state |= QStyle::State_MouseOver;
            else if (m_pointerState == PointerPressed)
                button.state |= QStyle::State_Sunken;
        }
        drawButton(button, painter, m_detailButton);
        return;
    }
    if (column < FirstDateColumn || column >= m_endColumn)
        return;
    QStyleOptionButton button;
    button.rect = icon;
    button.iconSize = QSize(m_iconWidth, m_iconHeight);
    switch (index.data(KvAttendanceTableModel::StatusRole).toInt()) {
    case KvAttendanceObj::Normal:
        button.state = QStyle::State_Enabled;
        button.icon = m_normalIcon;
        break;
    case KvAttendanceObj::Late:
        button.state = QStyle::State_Enabled;
        button.icon = m_lateIcon;
        break;
    case KvAttendanceObj::LeaveEarly:
        button.state = QStyle::State_Enabled;
        button.icon = m_leaveEarlyIcon;
        break;
    case KvAttendanceObj::Absence:
        button.state = QStyle::State_Enabled;
        button.icon = m_absenceIcon;
        break;
    case KvAttendanceObj::LateAndLeaveEarly: {
        // Both pictures, half over each other: leave early left, late right.
        QStyleOptionButton half;
        half.rect = icon.translated(-2 * m_iconGap, 0);
        drawButton(half, painter, m_leaveEarlyButton);
        half.rect = icon.translated(2 * m_iconGap, 0);
        drawButton(half, painter, m_lateButton);
        break;
    }
    default:
        break;
    }
    drawButton(button, painter, m_iconButton);
}

bool KvAttendanceTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    if (index.isValid() && index.column() == DetailColumn)
        return DetailEvent(event, option, index);
    return false;
}

bool KvAttendanceTableDelegate::DetailEvent(QEvent *event, const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    m_pointerState = PointerNone;
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (mouse)
        m_mousePos = mouse->localPos().toPoint();
    m_handled = true;
    const bool inside = iconRect(option.rect).contains(m_mousePos);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_handled = false;
        if (mouse->button() == Qt::LeftButton && inside)
            m_pointerState = PointerPressed;
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && inside)
            emit openDetail(index.row());
        break;
    case QEvent::MouseMove:
        if (inside)
            m_pointerState = PointerOver;
        break;
    default:
        break;
    }
    return m_handled;
}

KvAttendanceDelegate::KvAttendanceDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void KvAttendanceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

void KvAttendanceDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid() || !option)
        return;
    option->index = index;
    const QVariant check = index.data(AttendanceCheckRole);
    if (check.isValid() && !check.isNull() && check.toString() != QLatin1String("UnShowCheckBox")) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(check.toInt());
    }
    // Names take the view's themed text colour: the shared tree model's fixed
    // colour is black, unreadable on the dark client style.
    const QBrush themed = option->palette.brush(QPalette::Text);
    QStyledItemDelegate::initStyleOption(option, index);
    option->palette.setBrush(QPalette::Text, themed);
}

bool KvAttendanceDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags f = model->flags(index);
    if (!(f & Qt::ItemIsUserCheckable) || !(f & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant check = index.data(AttendanceCheckRole);
    if (!check.isValid() || check.toString() == QLatin1String("UnShowCheckBox"))
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return false;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QWidget *widget = copy.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, widget);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !box.contains(mouse->localPos().toPoint()))
        return false;
    if (t != QEvent::MouseButtonRelease) {
        const int state = check.toInt();
        model->setData(index, state == 2 ? 0 : 2, AttendanceCheckRole);
    }
    return true;
}
