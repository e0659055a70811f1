#include "KvFaceConfigDateBaseModel.h"

#include "CXmlLanguage.h"
#include "DataBase.h"
#include "DeviceIteminfo.h"
#include "KvFaceGroupsDelegate.h"
#include "KvImageButtons.h"
#include "ResFun.h"
#include "kvFacesEnv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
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

namespace {
constexpr int kBarInset = 8;
constexpr int kTipMs = 5000;
constexpr int kStripFrameWidth = 48; // the operation pictures are strips of 48-pixel frames

SSPushButton *operationButton(const char *picture)
{
    auto *button = new SSPushButton;
    button->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture)), 3, kStripFrameWidth, 6, 0);
    return button;
}
} // namespace

KvFaceConfigDataBaseDelegate::KvFaceConfigDataBaseDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      m_offlineIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Offline"))),
      m_onlineIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Online"))),
      m_iconButton(new QPushButton), m_uploadButton(operationButton("faceID/Upload")),
      m_downloadButton(operationButton("faceID/Download"))
{
    m_iconButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

KvFaceConfigDataBaseDelegate::~KvFaceConfigDataBaseDelegate()
{
    delete m_iconButton;
    delete m_uploadButton;
    delete m_downloadButton;
}

QRect KvFaceConfigDataBaseDelegate::buttonRect(const QRect &cell) { return KvFaceGroupsDelegate::buttonRect(cell); }

QRect KvFaceConfigDataBaseDelegate::progressRect(const QRect &cell)
{
    return QRect(cell.left() + kBarInset, cell.top() + kBarInset, cell.width() - 2 * kBarInset,
                 cell.height() - 2 * kBarInset);
}

void KvFaceConfigDataBaseDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.column() == 0 && option->version > 3) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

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
        QStyleOptionButton icon;
        icon.rect = box;
        icon.iconSize = QSize(kButtonSize, kButtonSize);
        // Offline: the off state without the enabled one, so the style greys the icon.
        icon.state = online ? QStyle::State_Enabled : QStyle::State_Off;
        icon.icon = online ? m_onlineIcon : m_offlineIcon;
        // The transparent sheet of the icon button keeps the cell's own background.
        m_iconButton->style()->drawControl(QStyle::CE_PushButton, &icon, painter, m_iconButton);
    } else if (index.column() == 4) {
        const QVariant percent = index.data(KvFaceConfigDateBaseModel::kPercentRole);
        if (percent.isValid()) {
            const int p = qBound(0, percent.toInt(), 100);
            const QRect bar = progressRect(option.rect);
            painter->save();
            painter->setPen(Qt::white);
            painter->setBrush(QColor(189, 189, 189));
            painter->drawRect(bar);
            painter->setBrush(QColor(0, 255, 51));
            painter->drawRect(QRect(bar.left(), bar.top(), int(p / 100.0 * bar.width()), bar.height()));
            painter->restore();
            const QString text = QStringLiteral("%1%").arg(p);
            const QFontMetrics metrics{QFont()};
            const QSize size(metrics.horizontalAdvance(text) + 5, metrics.height());
            const QRect textBox(bar.left() + (bar.width() - size.width()) / 2,
                                bar.top() + (bar.height() - size.height()) / 2, size.width(), size.height());
            painter->drawText(textBox, text);
        }
    } else if (index.column() == 5) {
        QStyleOptionButton button;
        button.rect = box;
        button.state = QStyle::State_Enabled;
        if (box.contains(m_mousePos)) {
            if (m_buttonState == 0)
                button.state |= QStyle::State_MouseOver;
            else if (m_buttonState == 1)
                button.state |= QStyle::State_Sunken;
        }
        const bool upload = index.data(KvFaceConfigDateBaseModel::kOperateRole).toInt() == 1;
        SSPushButton *source = upload ? m_uploadButton : m_downloadButton;
        // The button's own style reads the picture strip set on it.
        source->style()->drawControl(QStyle::CE_PushButton, &button, painter, source);
    }
}

bool KvFaceConfigDataBaseDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    if (index.column() == 5)
        return operateEvent(event, option, index);
    if (index.column() == 0)
        checkEvent(event, model, option, index);
    return false;
}

bool KvFaceConfigDataBaseDelegate::checkEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *e = static_cast<QMouseEvent *>(event);
    if (e->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    if (!indicator.contains(e->pos()))
        return false;
    const int state = index.data(Qt::CheckStateRole).toInt();
    model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

bool KvFaceConfigDataBaseDelegate::operateEvent(QEvent *event, const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    const auto type = event->type();
    // Only mouse events carry a position; others pass to the view.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto *e = static_cast<QMouseEvent *>(event);
    m_mousePos = e->pos();
    m_buttonState = -1;
    m_consumed = true;
    const QRect box = buttonRect(option.rect);
    const bool inside = box.contains(e->pos());
    if (type == QEvent::MouseButtonPress) {
        m_consumed = false;
        if (e->button() == Qt::LeftButton && inside)
            m_buttonState = 1;
    } else if (type == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton && inside)
            emit SendloadDate(index.row());
    } else if (inside) {
        const bool upload = index.data(KvFaceConfigDateBaseModel::kOperateRole).toInt() == 1;
        QToolTip::showText(e->globalPos(), LoadStringFromID(upload ? 758 : 1156), nullptr, QRect(), kTipMs);
        m_buttonState = 0;
    }
    return m_consumed;
}
