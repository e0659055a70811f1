#include "KvApplyToDeviceModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvLookEditions.h"
#include "ResFun.h"
#include "kvFacesEnv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

enum ApplyColumn { ColCheck = 0, ColName = 1, ColOnline = 2, ColStatus = 3 };
constexpr int kCheckIconSize = 14;
constexpr int kNumberGap = 6;
constexpr int kNumberWidth = 50;

} // namespace

KvApplyToDeviceModel::KvApplyToDeviceModel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

KvApplyToDeviceModel::~KvApplyToDeviceModel() { qDeleteAll(m_devList); }

void KvApplyToDeviceModel::setHorizontalHeaderList()
{
    m_headerList = QStringList{LoadStringFromID(154), LoadStringFromID(1319), LoadStringFromID(265),
                               LoadStringFromID(1320)};
}

void KvApplyToDeviceModel::init()
{
    qDeleteAll(m_devList);
    m_devList.clear();
    beginResetModel();
    const QList<quint64> oldChecks = m_chkIdList;
    m_chkIdList.clear();
    for (DeviceIteminfo *dev : kvfaces::env().devices()) {
        // Login state 1 is logged out, 2 not logged in yet.
        if (!dev || dev->m_loginResult == 1 || dev->m_loginResult == 2 || !dev->m_supportFaceOp)
            continue;
        auto *row = new ApplyToDevice;
        row->devName = dev->m_name;
        row->isOnline = dev->m_faceOperate && dev->m_logined;
        row->devInfo = dev;
        m_devList << row;
        if (oldChecks.contains(dev->deviceId()))
            m_chkIdList << dev->deviceId();
    }
    for (ApplyToDevice *row : m_devList)
        if (row->devName == m_curDevName && !m_chkIdList.contains(row->devInfo->deviceId()))
            m_chkIdList << row->devInfo->deviceId();
    endResetModel();
    emit checkStateToHeaderView(checkState());
}

QList<ApplyToDevice *> KvApplyToDeviceModel::getChkLs() const
{
    QList<ApplyToDevice *> out;
    for (int r = 0; r < m_devList.size(); ++r)
        if (rowChecked(r))
            out << m_devList.at(r);
    return out;
}

void KvApplyToDeviceModel::clearChk()
{
    m_chkIdList.clear();
    headerViewStateToTable(0);
}

void KvApplyToDeviceModel::headerViewStateToTable(int state)
{
    beginResetModel();
    m_chkIdList.clear();
    if (state == 2)
        for (ApplyToDevice *row : m_devList)
            m_chkIdList << row->devInfo->deviceId();
    endResetModel();
    emit checkStateToHeaderView(checkState());
}

void KvApplyToDeviceModel::updateHeaderView() { emit checkStateToHeaderView(checkState()); }

void KvApplyToDeviceModel::refreshStatus()
{
    if (!m_devList.isEmpty())
        emit dataChanged(index(0, ColStatus), index(m_devList.size() - 1, ColStatus));
}

int KvApplyToDeviceModel::checkState() const
{
    if (m_chkIdList.isEmpty())
        return 0;
    return m_chkIdList.size() == m_devList.size() ? 2 : 1;
}

bool KvApplyToDeviceModel::rowChecked(int row) const
{
    return row >= 0 && row < m_devList.size() && m_chkIdList.contains(m_devList.at(row)->devInfo->deviceId());
}

QModelIndex KvApplyToDeviceModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_devList.size() || column < 0 || column >= m_headerList.size())
        return QModelIndex();
    return createIndex(row, column, m_devList.at(row));
}

int KvApplyToDeviceModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_devList.size(); }

int KvApplyToDeviceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headerList.size();
}

QVariant KvApplyToDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return QVariant();
}

Qt::ItemFlags KvApplyToDeviceModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant KvApplyToDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devList.size())
        return QVariant();
    const ApplyToDevice *row = m_devList.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    switch (index.column()) {
    case ColCheck: return role == kCheckRole ? QVariant(rowChecked(index.row())) : QVariant();
    case ColName: return role == Qt::DisplayRole ? QVariant(row->devName) : QVariant();
    case ColOnline: return role == kOnlineRole ? QVariant(row->isOnline) : QVariant();
    case ColStatus: return role == Qt::DisplayRole ? QVariant(row->statusText) : QVariant();
    default: return QVariant();
    }
}

bool KvApplyToDeviceModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != kCheckRole || !index.isValid() || index.row() >= m_devList.size())
        return false;
    const quint64 id = m_devList.at(index.row())->devInfo->deviceId();
    if (value.toInt() == 2)
        m_chkIdList << id;
    else
        m_chkIdList.removeAll(id);
    emit dataChanged(index, index, {});
    emit checkStateToHeaderView(checkState());
    return true;
}

KvApplyToDeviceDelegate::KvApplyToDeviceDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_offlineIcon = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Offline"), true,
                                                     QStringLiteral("svg")));
    m_onlineIcon = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Online"), true,
                                                    QStringLiteral("svg")));
    m_iconSource = new QPushButton;
    // Without "border: none" the sheet's button frame paints the icon's box black.
    m_iconSource->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_iconSource->hide();
}

KvApplyToDeviceDelegate::~KvApplyToDeviceDelegate() { delete m_iconSource; }

void KvApplyToDeviceDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
}

QRect KvApplyToDeviceDelegate::getCheckBoxRect(const QStyleOptionViewItem &option)
{
    QStyleOptionButton button;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button);
    const QPoint topLeft(option.rect.x() + option.rect.width() / 4 - indicator.width() / 2,
                         option.rect.y() + option.rect.height() / 2 - indicator.height() / 2);
    return QRect(topLeft, indicator.size());
}

void KvApplyToDeviceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() == ColCheck) {
        const bool checked = index.data(KvApplyToDeviceModel::kCheckRole).toBool();
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        box.iconSize = QSize(kCheckIconSize, kCheckIconSize);
        box.icon = QIcon(ResFun::GetPngResUrlByName(
            checked ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected"),
            true, QStringLiteral("svg")));
        box.rect = getCheckBoxRect(option);
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter);
        painter->save();
        // Light numbers on the dark grey edition's dark rows.
        painter->setPen(kvIsLook(KvLook::Graphite) ? QColor(221, 221, 221) : QColor(Qt::black));
        painter->drawText(QRect(box.rect.right() + kNumberGap, box.rect.top() - 2, kNumberWidth, box.rect.height() + 4),
                          QString::number(index.row() + 1));
        painter->restore();
    } else if (index.column() == ColOnline) {
        const bool online = index.data(KvApplyToDeviceModel::kOnlineRole).toBool();
        QStyleOptionButton icon;
        icon.rect = QRect(option.rect.x() + (option.rect.width() - kIconSize) / 2,
                          option.rect.y() + (option.rect.height() - kIconSize) / 2, kIconSize, kIconSize);
        icon.iconSize = QSize(kIconSize, kIconSize);
        icon.state = online ? QStyle::State_Enabled : QStyle::State_Off;
        icon.icon = online ? m_onlineIcon : m_offlineIcon;
        m_iconSource->style()->drawControl(QStyle::CE_PushButton, &icon, painter, m_iconSource);
    }
}

bool KvApplyToDeviceDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled) || index.column() != ColCheck
        || event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !getCheckBoxRect(option).contains(mouse->pos()))
        return false;
    const bool checked = index.data(KvApplyToDeviceModel::kCheckRole).toBool();
    model->setData(index, checked ? 0 : 2, KvApplyToDeviceModel::kCheckRole);
    return true;
}
