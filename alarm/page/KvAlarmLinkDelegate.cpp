#include "KvAlarmLinkDelegate.h"

#include "CXmlLanguage.h"
#include "KvAlarmPageEnv.h"
#include "KvScheduleModel.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAlarmLinkModel.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QPushButton>
#include <QTableView>

namespace {
const char kLinkOn[] = "ON";
const char kLinkOff[] = "OFF";
// Level entries: colour icon index, text, level.
struct LevelEntry {
    int icon;
    int text;
    int level;
};
const LevelEntry kLevels[] = {{2, 648, 0}, {5, 156, 1}, {4, 2781, 2}, {0, 2780, 3}};

QPen gridPen(const QWidget *view)
{
    QStyleOption opt;
    if (view)
        opt.initFrom(view);
    const QStyle *style = view ? view->style() : QApplication::style();
    const QColor colour = QColor::fromRgb(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &opt, view)));
    const auto *table = qobject_cast<const QTableView *>(view);
    return QPen(QBrush(colour), 0, table ? table->gridStyle() : Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void drawArrowButton(QPainter *painter, const QRect &rect, QPushButton *widget, const char *image)
{
    QStyleOptionButton btn;
    btn.rect = rect;
    btn.state = QStyle::State_Enabled;
    btn.icon = QIcon(ResFun::GetPngResUrlByName(QLatin1String(image)));
    btn.iconSize = QSize(20, 20);
    QApplication::style()->drawControl(QStyle::CE_PushButton, &btn, painter, widget);
}

QList<const ScheduleInfo *> scheduleList()
{
    QList<const ScheduleInfo *> out;
    if (KvScheduleModel *m = kvalarmpage::schedules()) {
        for (const ScheduleInfo *i : m->schedules())
            out << i;
    }
    return out;
}
} // namespace

KvAlarmLinkDelegate::KvAlarmLinkDelegate(QWidget *view)
    : QStyledItemDelegate(view)
    , m_gridPen(gridPen(view))
    , m_drawBtn(new QPushButton)
    , m_drawCheckBox(new QCheckBox)
    , m_view(qobject_cast<QTableView *>(view))
{
    m_drawBtn->setStyleSheet(QStringLiteral("background: transparent;"));
    m_menu = new kvPopMenuWidget(view);
    m_menu->setObjectName(QStringLiteral("alarmMenu"));
    m_menu->addAction(QString::fromLatin1(kLinkOn));
    m_menu->addAction(QString::fromLatin1(kLinkOff));
    m_menu->setFixedWidth(75);
    connect(m_menu, &QMenu::triggered, this, &KvAlarmLinkDelegate::onMenuTriggered);
    m_menuRunner = [](kvPopMenuWidget *menu, const QPoint &at) { menu->exec(at); };
}

KvAlarmLinkDelegate::~KvAlarmLinkDelegate() = default;

QRect KvAlarmLinkDelegate::getBtnRect(const QStyleOptionViewItem &option) const
{
    const QRect r = option.rect;
    return QRect(r.right() - m_btnSize, r.top() + (r.height() - m_btnSize) / 2, m_btnSize, m_btnSize);
}

QRect KvAlarmLinkDelegate::getCheckRect(const QStyleOptionViewItem &option) const
{
    const QRect r = option.rect;
    return QRect(r.left() + kCheckLeft, r.top() + (r.height() - m_btnSize) / 2, m_btnSize, m_btnSize);
}

void KvAlarmLinkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    switch (index.column()) {
    case kvAlarmLinkModel::ColCheck: {
        QStyleOptionButton box;
        box.rect = getCheckRect(option);
        box.state = QStyle::State_Enabled | (index.data(Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter, m_drawCheckBox.get());
        break;
    }
    case kvAlarmLinkModel::ColAIGroup: {
        const QRect icon(r.left() + (r.width() - kAIGroupIcon) / 2, r.top() + (r.height() - kAIGroupIcon) / 2,
                         kAIGroupIcon, kAIGroupIcon);
        painter->drawPixmap(icon, QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/SystemTab"))));
        break;
    }
    case kvAlarmLinkModel::ColDevice:
        drawArrowButton(painter, getBtnRect(option), m_drawBtn.get(), "login/DownInput");
        painter->save();
        painter->setPen(m_gridPen);
        painter->drawLine(r.right() - m_btnSize, r.top(), r.right() - m_btnSize, r.bottom());
        painter->restore();
        break;
    default:
        break;
    }
}

bool KvAlarmLinkDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress && index.column() == kvAlarmLinkModel::ColCheck) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (getCheckRect(option).contains(me->localPos().toPoint())) {
            model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
            return true;
        }
    }
    if (t == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            if (!(model->flags(index) & Qt::ItemIsEnabled))
                return false;
            m_curRow = index.row();
            if (index.column() == kvAlarmLinkModel::ColAIGroup) {
                emit setAIGroupReq(index.data(Qt::EditRole).toULongLong());
            } else if (index.column() == kvAlarmLinkModel::ColDevice && getBtnRect(option).contains(me->localPos().toPoint())
                       && m_view) {
                const int header = m_view->horizontalHeader() ? m_view->horizontalHeader()->height() : 0;
                const QPoint at(option.rect.right() - m_menu->width(), option.rect.bottom() + header);
                m_menuRunner(m_menu, m_view->mapToGlobal(at));
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void KvAlarmLinkDelegate::onMenuTriggered(QAction *action)
{
    emit AlarmChange(m_curRow, action && action->text() == QLatin1String(kLinkOn) ? 1 : 0);
}

QWidget *KvAlarmLinkDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int column = index.column();
    if (column >= kvAlarmLinkModel::ColSound && column <= kvAlarmLinkModel::ColEmail) {
        auto *box = new KvXPComboBox(parent);
        box->addItem(QString::fromLatin1(kLinkOn), true);
        box->addItem(QString::fromLatin1(kLinkOff), false);
        return box;
    }
    if (column == kvAlarmLinkModel::ColSchedule) {
        auto *box = new KvXPComboBox(parent);
        for (const ScheduleInfo *info : scheduleList())
            box->addItem(info->name, QVariant::fromValue<quint64>(info->id));
        return box;
    }
    if (column == kvAlarmLinkModel::ColLevel) {
        auto *box = new KvXPComboBox(parent);
        for (const LevelEntry &e : kLevels)
            box->addItem(Model_ServiceLocator::getColorIcon(e.icon), LoadStringFromID(e.text), e.level);
        return box;
    }
    return nullptr;
}

void KvAlarmLinkDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    const QVariant value = index.data(Qt::EditRole);
    QVariant wanted;
    const int column = index.column();
    if (column == kvAlarmLinkModel::ColSchedule)
        wanted = QVariant::fromValue<quint64>(value.toULongLong());
    else if (column == kvAlarmLinkModel::ColLevel)
        wanted = value.toInt();
    else
        wanted = value.toBool();
    box->setCurrentIndex(box->findData(wanted, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void KvAlarmLinkDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || box->currentIndex() < 0)
        return;
    const QVariant data = box->currentData(Qt::UserRole);
    const int column = index.column();
    if (column == kvAlarmLinkModel::ColSchedule)
        model->setData(index, QVariant::fromValue<quint64>(data.toULongLong()), Qt::EditRole);
    else if (column == kvAlarmLinkModel::ColLevel)
        model->setData(index, data.toInt(), Qt::EditRole);
    else
        model->setData(index, data.toBool(), Qt::EditRole);
}

void KvAlarmLinkDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void KvAlarmLinkDelegate::hideMenu() { m_menu->hide(); }

// ---------------------------------------------------------------------------

KvAlarmHeadView::KvAlarmHeadView(QWidget *parent, Qt::Orientation orientation)
    : QHeaderView(orientation, parent)
    , m_gridPen(gridPen(parent))
    , m_drawBtn(new QPushButton)
    , m_drawCheckBox(new QCheckBox)
{
    m_drawBtn->setStyleSheet(QStringLiteral("background: transparent;"));
    m_drawCheckBox->setObjectName(QStringLiteral("HeadercheckBox"));
    m_menu = new kvPopMenuWidget(this);
    m_menu->setObjectName(QStringLiteral("alarmMenu"));
    m_menu->setMinimumWidth(80);
    connect(m_menu, &QMenu::triggered, this, &KvAlarmHeadView::onMenuTriggered);
    setMinimumSectionSize(100);
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

KvAlarmHeadView::~KvAlarmHeadView() = default;

QRect KvAlarmHeadView::getBtnRect(int section) const
{
    return QRect(sectionViewportPosition(section) + sectionSize(section) - m_btnSize, (height() - m_btnSize) / 2,
                 m_btnSize, m_btnSize);
}

QRect KvAlarmHeadView::checkBoxRect(int section) const
{
    // The section before ends where this one starts: the box sits 9 pixels
    // in from this section's left edge, where it is drawn and hit.
    return QRect(sectionViewportPosition(section) + 9, (height() - m_btnSize) / 2, m_btnSize, m_btnSize);
}

QSize KvAlarmHeadView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const bool plain = logicalIndex == kvAlarmLinkModel::ColNumber || logicalIndex == kvAlarmLinkModel::ColDevice
                       || logicalIndex == kvAlarmLinkModel::ColChannel || logicalIndex == kvAlarmLinkModel::ColAIGroup
                       || logicalIndex == count() - 1;
    if (!plain)
        size.rwidth() += m_btnSize;
    return size;
}

void KvAlarmHeadView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int last = count() - 1;
    const bool plain = logicalIndex == kvAlarmLinkModel::ColNumber || logicalIndex == kvAlarmLinkModel::ColDevice
                       || logicalIndex == kvAlarmLinkModel::ColChannel || logicalIndex == kvAlarmLinkModel::ColAIGroup
                       || logicalIndex == last;
    const bool arrow = !plain && logicalIndex != kCheckSection;
    painter->save();
    if (arrow) {
        // The title keeps clear of the arrow: the strip under the arrow gets
        // the section's background alone (no part of a wide title), the title
        // the rest of the section.
        QStyleOptionHeader strip;
        initStyleOption(&strip);
        strip.rect = rect;
        strip.section = logicalIndex;
        painter->setClipRect(QRect(rect.right() - m_btnSize, rect.top(), m_btnSize + 1, rect.height()));
        style()->drawControl(QStyle::CE_HeaderSection, &strip, painter, this);
        painter->setClipRect(rect.adjusted(0, 0, -m_btnSize, 0));
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, -m_btnSize, 0), logicalIndex);
    } else {
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }
    painter->restore();
    if (plain)
        return;
    painter->save();
    if (logicalIndex == kCheckSection) {
        QStyleOptionButton box;
        box.rect = checkBoxRect(kCheckSection);
        box.state = QStyle::State_Enabled;
        box.state |= m_checkState == 2 ? QStyle::State_On : m_checkState == 1 ? QStyle::State_NoChange : QStyle::State_Off;
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter, m_drawCheckBox.get());
    } else {
        const QRect btn(rect.right() - m_btnSize + 1, rect.top() + (rect.height() - m_btnSize) / 2, m_btnSize, m_btnSize);
        drawArrowButton(painter, btn, m_drawBtn.get(), "login/WhiteDownInput");
        painter->setPen(m_gridPen);
        painter->drawLine(rect.right() - m_btnSize, rect.top(), rect.right() - m_btnSize, rect.bottom());
    }
    painter->restore();
}

void KvAlarmHeadView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    const int s = logicalIndex(visualIndexAt(pos.x()));
    if (s == kvAlarmLinkModel::ColNumber || s == kvAlarmLinkModel::ColDevice) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && getBtnRect(s).contains(pos)) {
        m_curSection = s;
        bool open = true;
        if (s >= kvAlarmLinkModel::ColSound && s <= kvAlarmLinkModel::ColEmail) {
            m_menu->clear();
            m_menu->addAction(QString::fromLatin1(kLinkOn));
            m_menu->addAction(QString::fromLatin1(kLinkOff));
        } else if (s == kvAlarmLinkModel::ColSchedule) {
            m_menu->clear();
            for (const ScheduleInfo *info : scheduleList())
                m_menu->addAction(info->name)->setData(QVariant::fromValue<quint64>(info->id));
        } else if (s == kvAlarmLinkModel::ColLevel) {
            m_menu->clear();
            for (const LevelEntry &e : kLevels)
                m_menu->addAction(Model_ServiceLocator::getColorIcon(e.icon), LoadStringFromID(e.text))->setData(e.level);
        } else {
            open = false;
        }
        if (open) {
            m_menu->show();
            m_menu->move(mapToGlobal(QPoint(sectionViewportPosition(s) + sectionSize(s) - m_menu->width(), kMenuTop)));
        }
    }
    if (s == kCheckSection && checkBoxRect(s).contains(pos)) {
        m_checkState = m_checkState == 2 ? 0 : 2;
        updateSection(kCheckSection);
        emit checkStateChange(m_checkState);
    }
}

void KvAlarmHeadView::onMenuTriggered(QAction *action)
{
    if (!action)
        return;
    const int s = m_curSection;
    if (s >= kvAlarmLinkModel::ColSound && s <= kvAlarmLinkModel::ColEmail)
        emit AlarmChange(s, action->text() == QLatin1String(kLinkOn) ? 1 : 0);
    else if (s == kvAlarmLinkModel::ColSchedule)
        emit AlarmChange(s, action->data().toULongLong());
    else if (s == kvAlarmLinkModel::ColLevel)
        emit AlarmChange(s, quint64(action->data().toInt()));
}

void KvAlarmHeadView::onCheckStateChangeToTable(int state)
{
    m_checkState = state;
    updateSection(kCheckSection);
}

void KvAlarmHeadView::hideheadMenu() { m_menu->hide(); }
