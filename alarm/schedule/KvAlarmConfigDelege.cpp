#include "KvAlarmConfigDelege.h"

#include "CXmlLanguage.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QMouseEvent>

namespace {
const char kUnShow[] = "UnShowCheckBox";
constexpr int kMaxState = Qt::Checked;
} // namespace

KvAlarmConfigDelege::KvAlarmConfigDelege(int mode, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_mode(mode)
{
}

int KvAlarmConfigDelege::role() const
{
    switch (m_mode) {
    case CustomGroup: return kCustomGroupRole;
    case AlarmSelectable: return kAlarmLeftRole;
    case AlarmSelected: return kAlarmRightRole;
    case SpeakerRelation: return kSpeakerRole;
    default: return kLocalRecordRole;
    }
}

void KvAlarmConfigDelege::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    option->index = index;
    const QVariant v = index.model()->data(index, role());
    if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kUnShow)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(v.toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
    // The device tree's node colours suit a light tree and cannot be read on
    // the theme's dark one: names take the view's text colour.
    kvUseViewTextColour(option);
    if (!(option->features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    // The base fills the check state from Qt's own role; the feature's role wins.
    option->checkState = Qt::CheckState(v.toInt());
}

void KvAlarmConfigDelege::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

bool KvAlarmConfigDelege::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable))
        return false;
    if (!(option.state & QStyle::State_Enabled) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant value = model->data(index, role());
    if (!value.isValid())
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return true;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QStyle *style = copy.widget ? copy.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, copy.widget);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !box.contains(mouse->localPos().toPoint()))
        return false;
    if (t == QEvent::MouseButtonRelease)
        return true;
    const int current = value.toInt();
    if (current > kMaxState)
        return true;
    const int next = current == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    switch (m_mode) {
    case CustomGroup:
        model->setData(index, next, kCustomGroupRole);
        emit UpDateCustomGroupView();
        return true;
    case AlarmSelectable:
    case AlarmSelected: {
        const int other = m_mode == AlarmSelectable ? kAlarmRightRole : kAlarmLeftRole;
        model->setData(index, next, role());
        model->setData(index, next == Qt::Checked ? Qt::Unchecked : Qt::Checked, other);
        if (m_mode == AlarmSelectable)
            emit UpdateAlarmSelableView();
        else
            emit UpdateAlarmSelectedView();
        return true;
    }
    case SpeakerRelation: {
        const QString speaker = model->data(index, kSpeakerNameRole).toString();
        if (!speaker.isEmpty()) {
            Msg()->setMsg(LoadStringFromID(kSpeakerTakenText).arg(speaker), false, 0, false, kMessageMs, true);
            return false;
        }
        model->setData(index, next, kSpeakerRole);
        auto *proxy = qobject_cast<QAbstractProxyModel *>(model);
        if (!proxy || !proxy->inherits("kvTreeModelProxy"))
            return false;
        emit UpdateSpeakerSelected(proxy->mapToSource(index), Qt::CheckState(next));
        return true;
    }
    default:
        model->setData(index, next, kLocalRecordRole);
        emit UpDatascheduleView();
        return true;
    }
}
