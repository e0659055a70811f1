/*
 * Paints the alarm table's cells and turns mouse presses on them into model changes or signals.
 * Painting first fills the background of the row whose alarm id equals the selected one, then
 * branches by column to the state icon, the level badge or the standard drawing. Presses are
 * handled separately in editorEvent, which writes the check state to the model and leaves opening
 * files to whoever receives the signals. The highlight scheme is fixed at construction, while the
 * selected id is read at each paint, so changing it shows only after a repaint.
 */
#include "KvAlarmEventDelegate.h"

#include "CXmlLanguage.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmSchemes.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {
constexpr int kIconSize = 20;
constexpr int kIconLeft = 10;
constexpr int kIconSpan = 19; // inclusive: a 20-pixel square
constexpr int kProcessTextLeft = 35;
constexpr int kProcessTextRightPad = 10;
constexpr int kProcessedText = 2791;
constexpr int kUnprocessedText = 2792;
constexpr int kBadgeInset = 18;
constexpr int kBadgeWidthLoss = 35;
constexpr int kBadgeHeight = 22;
constexpr int kBadgeSpan = 21;
constexpr qreal kBadgeRadius = 9;
// String ids indexed by level; the entries must stay in step with the cases of levelColour.
constexpr int kLevelTexts[] = {648, 156, 2781, 2780};
// The integer value of Qt::Checked, as it travels through the check state role.
constexpr int kChecked = 2;
} // namespace

KvAlarmEventDelegate::KvAlarmEventDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_unprocessedIcon(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/UnProcess"), true, QStringLiteral("svg")))
    , m_processedIcon(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/Processed"), true, QStringLiteral("svg")))
    , m_pDrawButton(std::make_unique<QPushButton>())
    , m_orangeAccent(KvAlarmSchemes::fromSettings().orange)
{
    // This button is never shown or laid out; it only serves as the widget argument when the style
    // draws the state icon.
    m_pDrawButton->setStyleSheet(QStringLiteral("background: transparent;"));
}

// Defined here because the header only forward-declares QPushButton, and unique_ptr needs the
// complete type to delete it.
KvAlarmEventDelegate::~KvAlarmEventDelegate() = default;

QColor KvAlarmEventDelegate::highlightColour(bool orangeAccent)
{
    return orangeAccent ? QColor(216, 157, 131) : QColor(152, 183, 196);
}

QColor KvAlarmEventDelegate::levelColour(int level)
{
    switch (level) {
    case 0: return QColor(Qt::gray);
    case 1: return QColor(Qt::blue);
    case 2: return QColor(240, 158, 32);
    case 3: return QColor(Qt::red);
    default: return QColor();
    }
}

// Centres the badge vertically and insets it by 18 pixels on both sides. A cell with left 100 and
// right 219 gives left 118 and width 219 - 100 - 35 = 84, so the badge ends at 201, which is 219 -
// 18. With top 0 and bottom 39 it starts at (39 - 21) / 2 = 9.
QRect KvAlarmEventDelegate::badgeRect(const QRect &cell)
{
    const int top = cell.top() + (cell.bottom() - cell.top() - kBadgeSpan) / 2;
    return QRect(cell.left() + kBadgeInset, top, cell.right() - cell.left() - kBadgeWidthLoss, kBadgeHeight);
}

void KvAlarmEventDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return;
    const QRect r = option.rect;
    // The fill has to come before the cell content, which would otherwise be painted over.
    if (index.data(KvAlarmEventModel::AlarmIdRole).toULongLong() == m_selectID)
        painter->fillRect(r, highlightColour(m_orangeAccent));
    switch (index.column()) {
    // The two custom columns return without calling the base class, so the standard text and
    // selection background are not drawn there.
    case KvAlarmEventModel::ProcessedColumn:
        paintProcessed(painter, option, index.data(Qt::DisplayRole).toBool());
        return;
    case KvAlarmEventModel::LevelColumn:
        paintLevel(painter, r, index.data(Qt::DisplayRole).toInt());
        return;
    default:
        QStyledItemDelegate::paint(painter, option, index);
    }
}

void KvAlarmEventDelegate::paintProcessed(QPainter *painter, const QStyleOptionViewItem &option, bool processed) const
{
    const QRect r = option.rect;
    const int top = r.top() + (r.bottom() - r.top() - kIconSpan) / 2;
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled;
    button.icon = processed ? m_processedIcon : m_unprocessedIcon;
    button.iconSize = QSize(kIconSize, kIconSize);
    button.rect = QRect(QPoint(r.left() + kIconLeft, top), QPoint(r.left() + kIconLeft + kIconSpan, top + kIconSpan));
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_pDrawButton.get());

    // The text colour follows only the enabled state; a selected row does not switch to the
    // palette's highlighted text colour.
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    // The view uses the same painter for other cells, so the pen is restored afterwards.
    painter->save();
    painter->setPen(option.palette.brush(group, QPalette::Text).color());
    const QRect textRect(QPoint(r.left() + kProcessTextLeft, top),
                         QPoint(r.right() + kProcessTextRightPad, top + kIconSpan));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      LoadStringFromID(processed ? kProcessedText : kUnprocessedText));
    painter->restore();
}

void KvAlarmEventDelegate::paintLevel(QPainter *painter, const QRect &cell, int level) const
{
    const QColor colour = levelColour(level);
    // The range test guards the array access. An unknown level gets an empty text and, through the
    // invalid colour, no brush, so its cell shows no badge.
    const QString text = level >= 0 && level < int(std::size(kLevelTexts)) ? LoadStringFromID(kLevelTexts[level]) : QString();
    const QRect badge = badgeRect(cell);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QBrush(colour, colour.isValid() ? Qt::SolidPattern : Qt::NoBrush));
    painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(badge, kBadgeRadius, kBadgeRadius, Qt::AbsoluteSize);
    painter->setPen(Qt::white);
    // The corners are inclusive, so this rectangle covers exactly the badge: cell.right() - 18 is
    // also the badge's right edge.
    painter->drawText(QRect(QPoint(badge.left(), badge.top()), QPoint(cell.right() - kBadgeInset, badge.top() + kBadgeSpan)),
                      Qt::AlignCenter, text);
    painter->restore();
}

// Reacts to the left button's press, not its release. The base implementation is never called, so
// its own check box handling cannot toggle the mark a second time.
bool KvAlarmEventDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!index.isValid() || event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos()))
        return false;
    switch (index.column()) {
    case KvAlarmEventModel::VideoColumn:
        emit openVideoReq(index.data(KvAlarmEventModel::VideoPathRole).toString());
        // False leaves the press unconsumed, so opening a file does not keep the view from its
        // normal handling.
        return false;
    case KvAlarmEventModel::PictureColumn:
        emit openPicReq(index.data(KvAlarmEventModel::PicturePathRole).toString());
        return false;
    case KvAlarmEventModel::CheckColumn: {
        const int state = index.data(Qt::CheckStateRole).toInt();
        // Only two states are written: checked becomes 0, and both unchecked and partially checked
        // become 2.
        if (model)
            model->setData(index, state == kChecked ? 0 : kChecked, Qt::CheckStateRole);
        return true;
    }
    default:
        return false;
    }
}
