#include "KvFaceGroupsDelegate.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvFaceGroupsConfigModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor policyColour(int policy)
{
    switch (policy) {
    case 0: return QColor(0, 170, 60);
    case 1: return QColor(220, 40, 40);
    default: return Qt::black;
    }
}

void drawButton(QPainter *painter, const QRect &rect, const QString &text)
{
    QStyleOptionButton button;
    button.rect = rect.adjusted(-12, 0, 12, 0);
    button.text = text;
    button.state = QStyle::State_Enabled;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

} // namespace

KvFaceGroupsDelegate::KvFaceGroupsDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect KvFaceGroupsDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2,
                 kButtonSize, kButtonSize);
}

QRect KvFaceGroupsDelegate::switchRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - KvAlarmConfigBtn::kWidth) / 2,
                 cell.top() + (cell.height() - KvAlarmConfigBtn::kHeight) / 2, KvAlarmConfigBtn::kWidth,
                 KvAlarmConfigBtn::kHeight);
}

void KvFaceGroupsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const QRect box = buttonRect(option.rect);
    switch (index.column()) {
    case 0:
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(policyColour(index.data(KvFaceGroupsConfigModel::PolicyRole).toInt()));
        painter->drawRect(box.adjusted(6, 6, -6, -6));
        painter->restore();
        break;
    case 2:
        if (index.data(KvFaceGroupsConfigModel::CanDelRole).toInt() != 0)
            drawButton(painter, box, LoadStringFromID(54));
        break;
    case 3:
        if (index.data(KvFaceGroupsConfigModel::EditorPolicyRole).toInt() != 2)
            drawButton(painter, box, LoadStringFromID(919));
        break;
    default: break;
    }
}

bool KvFaceGroupsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !buttonRect(option.rect).contains(mouse->pos()))
        return false;
    const int id = index.data(KvFaceGroupsConfigModel::IdRole).toInt();
    const bool canDel = index.data(KvFaceGroupsConfigModel::CanDelRole).toInt() != 0;
    switch (index.column()) {
    case 0:
        if (canDel) {
            const int policy = index.data(KvFaceGroupsConfigModel::PolicyRole).toInt();
            model->setData(index, policy == 0 ? 1 : 0, KvFaceGroupsConfigModel::PolicyRole);
        }
        return true;
    case 2:
        if (canDel)
            emit DeleteGroupFace(id);
        return true;
    case 3:
        if (index.data(KvFaceGroupsConfigModel::EditorPolicyRole).toInt() != 2)
            emit EditFGroupFace(id, index.sibling(index.row(), 1).data().toString());
        return true;
    default: return false;
    }
}

QWidget *KvFaceGroupsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (index.column() == 4) {
        auto *toggle = new KvAlarmConfigBtn(parent);
        toggle->m_row = index.row();
        toggle->m_itemId = index.data(KvFaceGroupsConfigModel::IdRole).toInt();
        connect(toggle, &KvAlarmConfigBtn::statusChange, this,
                [this, toggle](bool) { emit const_cast<KvFaceGroupsDelegate *>(this)->setModelDatesig(toggle); });
        return toggle;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void KvFaceGroupsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *toggle = qobject_cast<KvAlarmConfigBtn *>(editor)) {
        toggle->setBtnStatus(index.data(KvFaceGroupsConfigModel::EnabledRole).toInt() != 0);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void KvFaceGroupsDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    if (index.column() == 4) {
        editor->setGeometry(switchRect(option.rect));
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
