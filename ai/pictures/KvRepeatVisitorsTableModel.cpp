#include "KvRepeatVisitorsTableModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDate.h"
#include "KvImageButtons.h"
#include "KvPictureRecords.h"
#include "KvRegistrySingleton.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace {
constexpr int kHeaderIds[] = {154, 751, 264, 77, 190};
constexpr int kToolTipMs = 5000;
constexpr int kSliceOrientation = 3;
constexpr int kSliceStep = 48;
constexpr int kSliceKind = 6;

QDateTime utcOf(const QJsonObject &r, const char *key)
{
    // A time outside the unsigned 32-bit range reads as 0, as on the picture grids.
    const uint secs = kvpictures::unsignedValue(r.value(QLatin1String(key)));
    return QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC);
}

QString moment(const QDateTime &t)
{
    return KvDate::display(t.date(), KvDate::DisplayDateFormat(KvDate::FULL_DATE)) + QLatin1Char(' ') +
           KvTime::toString(t.time(), QStringLiteral("hh:mm:ss"));
}
} // namespace

KvRepeatVisitorsTableModel::KvRepeatVisitorsTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

KvRepeatVisitorsTableModel::~KvRepeatVisitorsTableModel() { deleteRows(); }

void KvRepeatVisitorsTableModel::installInRegistry()
{
    KvRegistrySingleton<KvRepeatVisitorsTableModel>::install(
        [] {
            auto *model = new KvRepeatVisitorsTableModel;
            // The first call may come from any thread; item models belong to the GUI thread.
            QCoreApplication *app = QCoreApplication::instance();
            if (app && model->thread() != app->thread())
                model->moveToThread(app->thread());
            return model;
        },
        [](KvRepeatVisitorsTableModel *model) { delete model; });
}

void KvRepeatVisitorsTableModel::setHorizontalHeaderList()
{
    for (int id : kHeaderIds)
        m_listHeader << LoadStringFromID(id);
}

void KvRepeatVisitorsTableModel::deleteRows()
{
    qDeleteAll(m_listRows);
    m_listRows.clear();
}

void KvRepeatVisitorsTableModel::setInfo(const QList<QJsonObject> &records, DeviceIteminfo *device)
{
    beginResetModel();
    deleteRows();
    m_listRecords = records;
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        tree = kvTreeModel::getGroupModel();
    for (const QJsonObject &r : records) {
        auto *row = new KvRepeatVisitorsBaseObj;
        row->startTime = utcOf(r, "StartTime");
        row->endTime = utcOf(r, "EndTime");
        row->uuid = r.value(QStringLiteral("UUId")).toVariant();
        if (device && tree) {
            QList<kvChannelData *> found;
            tree->getChsForDev(device->deviceId(), found, r.value(QStringLiteral("Chn")).toInt(),
                               kvTreeModel::DeviceGroupChs);
            if (!found.isEmpty() && found.first()) {
                row->chName = found.first()->itemName() +
                              QStringLiteral("(%1)").arg(Model_ServiceLocator::getChName(found.first()));
            }
        }
        m_listRows.append(row);
    }
    endResetModel();
}

void KvRepeatVisitorsTableModel::ClearModel()
{
    beginResetModel();
    deleteRows();
    endResetModel();
}

QModelIndex KvRepeatVisitorsTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, m_listRows.at(row));
}

int KvRepeatVisitorsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_listRows.size();
}

int KvRepeatVisitorsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_listHeader.size();
}

QVariant KvRepeatVisitorsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_listRows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const KvRepeatVisitorsBaseObj *row = m_listRows.at(index.row());
    switch (index.column()) {
    case ColNumber:
        return index.row() + 1;
    case ColChannel:
        return row->chName;
    case ColStart:
        return moment(row->startTime);
    case ColEnd:
        return moment(row->endTime);
    default:
        return QVariant();
    }
}

QVariant KvRepeatVisitorsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_listHeader.size())
        return m_listHeader.at(section);
    return QVariant();
}

KvRepeatVisitorsTableDelegate::KvRepeatVisitorsTableDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_pPlayBtn = new SSPushButton;
    m_pPlayBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendanceplay"), true,
                                                          QStringLiteral("PNG")),
                               kSliceOrientation, kSliceStep, kSliceKind, 0);
}

KvRepeatVisitorsTableDelegate::~KvRepeatVisitorsTableDelegate() { delete m_pPlayBtn; }

QRect KvRepeatVisitorsTableDelegate::drawnRect(const QRect &cell) const
{
    return QRect(cell.left() + (cell.width() - 2 * m_nBtnWidth - m_nSpacing) / 2 + 3 * m_nSpacing,
                 cell.top() + (cell.height() - m_nBtnHeight) / 2, m_nBtnWidth, m_nBtnHeight);
}

QRect KvRepeatVisitorsTableDelegate::hitRect(const QRect &cell) const
{
    return QRect(cell.left() + (cell.width() - m_nBtnWidth) / 2, cell.top() + (cell.height() - m_nBtnHeight) / 2,
                 m_nBtnWidth, m_nBtnHeight);
}

void KvRepeatVisitorsTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
    if (index.column() != KvRepeatVisitorsTableModel::ColPlay)
        return;
    QStyleOptionButton button;
    button.rect = drawnRect(option.rect);
    button.state = QStyle::State_Enabled;
    if (button.rect.contains(m_ptMouse)) {
        if (m_nBtnState == 0)
            button.state |= QStyle::State_MouseOver;
        else if (m_nBtnState == 1)
            button.state |= QStyle::State_Sunken;
    }
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_pPlayBtn);
}

bool KvRepeatVisitorsTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    if (!index.isValid() || index.column() != KvRepeatVisitorsTableModel::ColPlay)
        return false;
    return PlayEvent(event, option, index);
}

bool KvRepeatVisitorsTableDelegate::PlayEvent(QEvent *event, const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    auto *me = mouse ? static_cast<QMouseEvent *>(event) : nullptr;
    if (me)
        m_ptMouse = me->localPos().toPoint();
    m_nBtnState = -1;
    m_bHandled = true;
    const QRect hit = hitRect(option.rect);
    if (type == QEvent::MouseButtonPress) {
        m_bHandled = false;
        if (me->button() == Qt::LeftButton && hit.contains(m_ptMouse))
            m_nBtnState = 1;
    } else if (type == QEvent::MouseButtonRelease) {
        if (me->button() == Qt::LeftButton && hit.contains(m_ptMouse))
            emit playVideo(index.row());
    } else if (type == QEvent::MouseMove) {
        if (hit.contains(m_ptMouse)) {
            m_nBtnState = 0;
            QToolTip::showText(me->globalPos(), QStringLiteral("Play"), nullptr, QRect(), kToolTipMs);
        }
    }
    return m_bHandled;
}
