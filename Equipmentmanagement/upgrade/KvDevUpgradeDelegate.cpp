#include "KvDevUpgradeDelegate.h"

#include "KvDevUpgradeModel.h"
#include "kvBaseLineEdit.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
const QColor kBarBack(189, 189, 189);
const QColor kBarFill(0, 255, 51);
constexpr int kTextPad = 5;
constexpr int kPercent = 100;
} // namespace

KvDevUpgradeDelegate::KvDevUpgradeDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect KvDevUpgradeDelegate::barOuter(const QRect &cell)
{
    return QRect(cell.x() + kBarMargin, cell.y() + kBarMargin, cell.width() - 2 * kBarMargin,
                 cell.height() - 2 * kBarMargin);
}

QRect KvDevUpgradeDelegate::barFill(const QRect &cell, int percent)
{
    const QRect outer = barOuter(cell);
    return QRect(outer.topLeft(), QSize(outer.width() * percent / kPercent, outer.height()));
}

void KvDevUpgradeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (index.column() != KvDevUpgradeModel::ColStatus)
        return;
    const QVariant progress = index.data(KvDevUpgradeModel::kProgressRole);
    if (!progress.isValid())
        return;
    const int percent = progress.toInt();
    const QRect outer = barOuter(option.rect);
    painter->save();
    painter->setPen(QColor(255, 255, 255));
    painter->setBrush(kBarBack);
    painter->drawRect(outer);
    painter->setBrush(kBarFill);
    painter->drawRect(barFill(option.rect, percent));
    painter->restore();
    const QString text = QStringLiteral("%1%").arg(percent);
    const QFont font;
    const QFontMetrics metrics(font);
    const QSize box(metrics.horizontalAdvance(text) + kTextPad, metrics.height());
    const QPoint corner = outer.topLeft() + QPoint((outer.width() - box.width()) / 2, (outer.height() - box.height()) / 2);
    painter->save();
    painter->setFont(font);
    painter->drawText(QRect(corner, box), text, QTextOption());
    painter->restore();
}

QWidget *KvDevUpgradeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (index.column() != KvDevUpgradeModel::ColPort)
        return nullptr;
    auto *edit = new kvBaseLineEdit(parent);
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void KvDevUpgradeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() != KvDevUpgradeModel::ColPort)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(QString::number(index.data(Qt::EditRole).toInt()));
}

void KvDevUpgradeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() != KvDevUpgradeModel::ColPort)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void KvDevUpgradeDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool KvDevUpgradeDelegate::restoreCursor()
{
    if (!QApplication::overrideCursor())
        return false;
    QApplication::restoreOverrideCursor();
    return true;
}

bool KvDevUpgradeDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    restoreCursor();
    if (index.column() == KvDevUpgradeModel::ColCheck && (index.flags() & Qt::ItemIsUserCheckable))
        return CheckEvent(event, model, option, index);
    if (index.column() == KvDevUpgradeModel::ColStatus && event->type() == QEvent::MouseMove) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty())
            QToolTip::showText(QCursor::pos(), text, nullptr, QRect(), kToolTipMs);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool KvDevUpgradeDelegate::CheckEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    if (!box.contains(mouse->pos()))
        return false;
    const int next = index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    model->setData(index, next, Qt::CheckStateRole);
    return true;
}

void KvDevUpgradeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.column() == KvDevUpgradeModel::ColCheck && option->version > 3) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}
