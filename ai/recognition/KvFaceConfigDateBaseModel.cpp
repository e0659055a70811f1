#include "KvFaceConfigDateBaseModel.h"

#include "CXmlLanguage.h"
#include "DataBase.h"
#include "DeviceIteminfo.h"
#include "KvFaceGroupsDelegate.h"
#include "kvFacesEnv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kTableCentred = int(Qt::AlignHCenter | Qt::AlignVCenter);
} // namespace

KvFaceConfigDateBaseModel::KvFaceConfigDateBaseModel(int kind, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind)
{
    m_headerList = QStringList{QString(),          LoadStringFromID(154),  LoadStringFromID(480),
                               LoadStringFromID(265), LoadStringFromID(2265), LoadStringFromID(760)};
}

// Every row is one of the workers, which the model owns.
KvFaceConfigDateBaseModel::~KvFaceConfigDateBaseModel() { qDeleteAll(m_workers); }

QModelIndex KvFaceConfigDateBaseModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= m_headerList.size())
        return {};
    return createIndex(row, column, m_rows.at(row));
}

int KvFaceConfigDateBaseModel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int KvFaceConfigDateBaseModel::columnCount(const QModelIndex &) const { return m_headerList.size(); }

QVariant KvFaceConfigDateBaseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DataBase *w = m_rows.at(index.row());
    switch (role) {
    case kOperateRole: return m_operateModel;
    case Qt::TextAlignmentRole: return kTableCentred;
    case kOnlineRole: return w->device() && w->device()->isOnlineDev();
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(w->checkState()) : QVariant();
    case kPercentRole:
        if (index.column() == 4 && w->operateStatus() == DataBase::Running && w->m_curPercentage >= 0)
            return w->m_curPercentage;
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case 1: return index.row() + 1;
        case 2: return w->device() ? w->device()->m_name : QString();
        case 4: {
            const int text = DataBase::statusText(w->operateStatus());
            return text ? LoadStringFromID(text) : QVariant();
        }
        default: return {};
        }
    default: return {};
    }
}

bool KvFaceConfigDateBaseModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid() || !index.isValid() || index.row() >= m_rows.size())
        return false;
    m_rows.at(index.row())->setCheckState(value.toInt());
    emit dataChanged(index, index);
    analyseDataChange();
    return true;
}

QVariant KvFaceConfigDateBaseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kTableCentred;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return {};
}

bool KvFaceConfigDateBaseModel::listed(DeviceIteminfo *device) const
{
    if (!device || device->isIPCDevice())
        return false;
    if (m_kind == 2)
        return device->m_realProtocol != 2 && device->m_supportPlate;
    return device->m_supportFaceOp;
}

void KvFaceConfigDateBaseModel::initData()
{
    QMap<quint64, DeviceIteminfo *> devices;
    for (DeviceIteminfo *device : kvfaces::env().devices()) {
        if (listed(device))
            devices.insert(quint64(device->deviceId()), device);
    }
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (!devices.contains(it.key()) || devices.value(it.key()) != it.value()->device()) {
            m_rows.removeAll(it.value());
            delete it.value();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    beginResetModel();
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (m_workers.contains(it.key()))
            continue;
        auto *w = new DataBase(it.value(), m_kind);
        connect(w, &DataBase::RefreshItem, this, [this] {
            beginResetModel();
            endResetModel();
        });
        m_workers.insert(it.key(), w);
    }
    m_rows = m_workers.values();
    endResetModel();
    analyseDataChange();
}

void KvFaceConfigDateBaseModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void KvFaceConfigDateBaseModel::analyseDataChange()
{
    int checked = 0;
    for (const DataBase *w : m_rows)
        checked += w->checkState() == Qt::Checked ? 1 : 0;
    emit checkStateToHeaderView(checked == 0 ? 0 : checked == m_rows.size() ? 2 : 1);
}

DeviceIteminfo *KvFaceConfigDateBaseModel::getCurDev(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row)->device() : nullptr;
}

QList<DataBase *> KvFaceConfigDateBaseModel::getSelDev() const
{
    QList<DataBase *> out;
    for (DataBase *w : m_rows)
        if (w->checkState() == Qt::Checked)
            out << w;
    return out;
}

void KvFaceConfigDateBaseModel::OperateBase(int row, const QString &password)
{
    DataBase *w = worker(row);
    if (!w)
        return;
    if (!w->device() || !w->device()->isOnlineDev()) {
        kvfaces::notice(1199, false);
        return;
    }
    if (w->operateStatus() == DataBase::Running) {
        kvfaces::notice(w->operateModel() == DataBase::Upload ? 2270 : 2269, true);
        return;
    }
    w->setOperateModel(m_operateModel);
    w->OnBtnSelPathClick(password, QString());
}

void KvFaceConfigDateBaseModel::OnbatchSelBaseData(const QString &path, const QString &password)
{
    const QList<DataBase *> rows = m_rows;
    for (DataBase *w : rows) {
        if (w->checkState() != Qt::Checked)
            continue;
        if (!w->device() || !w->device()->isOnlineDev()) {
            kvfaces::notice(1199, false);
            continue;
        }
        if (w->operateStatus() == DataBase::Running)
            continue;
        w->setOperateModel(m_operateModel);
        w->OnBtnSelPathClick(password, path);
    }
}

void KvFaceConfigDateBaseModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (DataBase *w : qAsConst(m_rows))
        w->setCheckState(state);
    endResetModel();
}

// ---- delegate ----

KvFaceConfigDataBaseDelegate::KvFaceConfigDataBaseDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect KvFaceConfigDataBaseDelegate::buttonRect(const QRect &cell) { return KvFaceGroupsDelegate::buttonRect(cell); }

void KvFaceConfigDataBaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const QRect box = buttonRect(option.rect);
    if (index.column() == 3) {
        const bool online = index.data(KvFaceConfigDateBaseModel::kOnlineRole).toBool();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(online ? QColor(0, 170, 60) : QColor(150, 150, 150));
        painter->drawEllipse(box.adjusted(7, 7, -7, -7));
        painter->restore();
    } else if (index.column() == 4) {
        const QVariant percent = index.data(KvFaceConfigDateBaseModel::kPercentRole);
        if (percent.isValid()) {
            const int p = qBound(0, percent.toInt(), 100);
            const QRect bar = option.rect.adjusted(8, 8, -8, -8);
            painter->save();
            painter->setPen(Qt::white);
            painter->setBrush(QColor(189, 189, 189));
            painter->drawRect(bar);
            painter->setBrush(QColor(0, 255, 51));
            painter->drawRect(QRect(bar.left(), bar.top(), bar.width() * p / 100, bar.height()));
            painter->restore();
            painter->drawText(bar, Qt::AlignCenter, QStringLiteral("%1%").arg(p));
        }
    } else if (index.column() == 5) {
        QStyleOptionButton button;
        button.rect = box.adjusted(-20, 0, 20, 0);
        button.state = QStyle::State_Enabled;
        if (box.contains(m_mousePos))
            button.state |= m_buttonState == 1 ? QStyle::State_Sunken : QStyle::State_MouseOver;
        const bool upload = index.data(KvFaceConfigDateBaseModel::kOperateRole).toInt() == 1;
        button.text = LoadStringFromID(upload ? 758 : 1156);
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
}

bool KvFaceConfigDataBaseDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    const auto type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseMove;
    if (!mouse)
        return false;
    auto *e = static_cast<QMouseEvent *>(event);
    if (index.column() == 0) {
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            const int state = index.data(Qt::CheckStateRole).toInt();
            model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return false;
    }
    if (index.column() != 5)
        return false;
    m_mousePos = e->pos();
    m_buttonState = -1;
    const QRect box = buttonRect(option.rect).adjusted(-20, 0, 20, 0);
    if (type == QEvent::MouseButtonPress) {
        if (e->button() == Qt::LeftButton && box.contains(e->pos()))
            m_buttonState = 1;
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton && box.contains(e->pos()))
            emit SendloadDate(index.row());
    } else if (box.contains(e->pos())) {
        const bool upload = index.data(KvFaceConfigDateBaseModel::kOperateRole).toInt() == 1;
        QToolTip::showText(e->globalPos(), LoadStringFromID(upload ? 758 : 1156), nullptr, QRect(), 5000);
        m_buttonState = 0;
    }
    return true;
}
