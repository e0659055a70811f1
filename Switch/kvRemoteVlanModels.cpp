#include "kvRemoteVlanModels.h"

#include "CXmlLanguage.h"
#include "KvImageButtons.h"
#include "ResFun.h"
#include "kvBaseComboBox.h"
#include "kvSwitchPortTables.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPair>
#include <QStyleOptionButton>

#include <initializer_list>

using namespace kvswitchports;

namespace {
constexpr int kIdVlanColId = 2436;
constexpr int kIdVlanColName = 2471;
constexpr int kIdVlanColUntagged = 2464;
constexpr int kIdVlanColTagged = 2465;
constexpr int kIdVlanColOperation = 760;
constexpr int kIdPvidColPort = 1924;
constexpr int kIdPvidColPvid = 2466;
// How the button pictures are cut: four frames side by side, 20 pixels each.
constexpr int kVlanButtonDirection = 3;
constexpr int kVlanButtonFrame = 20;
constexpr int kVlanButtonKind = 6;
constexpr int kVlanEditorMargin = 4;

SSPushButton *vlanButton(const char *picture)
{
    auto *button = new SSPushButton;
    button->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture)), kVlanButtonDirection, kVlanButtonFrame,
                           kVlanButtonKind, 0);
    return button;
}
} // namespace

kvRemoteVlanModel::kvRemoteVlanModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_titles(texts({kIdVlanColId, kIdVlanColName, kIdVlanColUntagged, kIdVlanColTagged, kIdVlanColOperation}))
{
}

kvRemoteVlanModel::~kvRemoteVlanModel() = default;

int kvRemoteVlanModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int kvRemoteVlanModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_titles.size(); }

QVariant kvRemoteVlanModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const VlanStruct &vlan = m_rows.at(index.row());
    switch (index.column()) {
    case kColVlanId:
        return vlan.vlanId;
    case kColName:
        return vlan.alias;
    case kColUntagged:
        return getPortString(vlan.untaggedPorts);
    case kColTagged:
        return getPortString(vlan.taggedPorts);
    default:
        return QVariant();
    }
}

QVariant kvRemoteVlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

Qt::ItemFlags kvRemoteVlanModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void kvRemoteVlanModel::setVlanList(QList<VlanStruct> rows)
{
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
}

QString kvRemoteVlanModel::getPortString(const QJsonArray &ports) const
{
    QString text;
    bool previous = false;
    int runStart = 0;
    for (int i = 0; i < ports.size(); ++i) {
        const bool member = ports.at(i).toInt() != 0;
        if (member && !previous) {
            text += QLatin1Char(' ') + QString::number(i + 1);
            runStart = i;
        } else if (!member && previous && i - 1 > runStart) {
            text += QLatin1Char('-') + QString::number(i);
        }
        previous = member;
    }
    if (previous && ports.size() - 1 > runStart)
        text += QLatin1Char('-') + QString::number(ports.size());
    return text;
}

kvRemoteVlanPortModel::kvRemoteVlanPortModel(QObject *parent)
    : QAbstractTableModel(parent), m_titles(texts({kIdPvidColPort, kIdPvidColPvid}))
{
}

kvRemoteVlanPortModel::~kvRemoteVlanPortModel() = default;

int kvRemoteVlanPortModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int kvRemoteVlanPortModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QString kvRemoteVlanPortModel::portName(int portIndex)
{
    if (portIndex > kLastEthernetIndex)
        return QStringLiteral("G%1").arg(portIndex - kLastEthernetIndex);
    return QStringLiteral("Eth%1").arg(portIndex + 1);
}

QVariant kvRemoteVlanPortModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const PVIDstruct &port = m_rows.at(index.row());
    if (index.column() == kColPort)
        return role == Qt::DisplayRole ? QVariant(portName(port.portIndex)) : QVariant();
    if (index.column() == kColPvid && (role == Qt::DisplayRole || role == kValueRole))
        return QString::number(port.pvid);
    return QVariant();
}

bool kvRemoteVlanPortModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    m_rows[index.row()].pvid = value.toInt();
    emit changepvid(m_rows.at(index.row()));
    return true;
}

QVariant kvRemoteVlanPortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

Qt::ItemFlags kvRemoteVlanPortModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == kColPvid)
        f |= Qt::ItemIsEditable;
    return f;
}

void kvRemoteVlanPortModel::setVlanPort(QList<PVIDstruct> rows)
{
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
}

kvRemoteVlanDelegate::kvRemoteVlanDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_editButton(vlanButton("Equipmentmanagement/Edit")),
      m_deleteButton(vlanButton("Equipmentmanagement/delete"))
{
}

kvRemoteVlanDelegate::~kvRemoteVlanDelegate()
{
    delete m_editButton;
    delete m_deleteButton;
}

QRect kvRemoteVlanDelegate::editRect(const QRect &cell)
{
    return QRect(cell.x() + (cell.width() - (2 * kButtonWidth + kButtonGap)) / 2,
                 cell.y() + (cell.height() - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
}

QRect kvRemoteVlanDelegate::deleteRect(const QRect &cell) { return editRect(cell).translated(kButtonWidth + kButtonGap, 0); }

void kvRemoteVlanDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    paintWithoutFocus(this, painter, option, index);
    // The first row is the default VLAN: neither edited nor deleted.
    if (index.column() != kvRemoteVlanModel::kColOperation || index.row() == 0)
        return;
    const QList<QPair<QRect, SSPushButton *>> buttons{{editRect(option.rect), m_editButton},
                                                      {deleteRect(option.rect), m_deleteButton}};
    for (const auto &button : buttons) {
        QStyleOptionButton look;
        look.rect = button.first;
        look.state = QStyle::State_Enabled;
        if (button.first.contains(m_mousePos))
            look.state |= m_mouseState == kStateHover ? QStyle::State_MouseOver : QStyle::State_Sunken;
        button.second->style()->drawControl(QStyle::CE_PushButton, &look, painter, button.second);
    }
}

bool kvRemoteVlanDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled) || index.column() != kvRemoteVlanModel::kColOperation ||
        index.row() == 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        OperateEvent(event, option, index);
        break;
    default:
        break;
    }
    return false;
}

void kvRemoteVlanDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    m_mousePos = mouse->localPos().toPoint();
    const QRect rects[] = {editRect(option.rect), deleteRect(option.rect)};
    for (int b = 0; b < 2; ++b) {
        if (!rects[b].contains(m_mousePos))
            continue;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_mouseState = kStatePressed;
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            if (b == 0)
                emit ModifyInfo(index.row());
            else
                emit deleteInfo(index.row());
        } else if (event->type() == QEvent::MouseMove) {
            m_mouseState = kStateHover;
        }
    }
}

kvRemoteVlanPortDelegate::kvRemoteVlanPortDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

kvRemoteVlanPortDelegate::~kvRemoteVlanPortDelegate() = default;

void kvRemoteVlanPortDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

QSize kvRemoteVlanPortDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

void kvRemoteVlanPortDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.isValid())
        QStyledItemDelegate::initStyleOption(option, index);
}

QWidget *kvRemoteVlanPortDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &index) const
{
    if (index.column() != kvRemoteVlanPortModel::kColPvid)
        return nullptr;
    auto *box = new kvBaseComboBox(parent);
    box->setView(new QListView(box));
    for (int pvid : m_pvids)
        box->addItem(QString::number(pvid));
    box->setFocus();
    box->setFixedSize(kEditorWidth, kEditorHeight);
    return box;
}

void kvRemoteVlanPortDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || index.column() != kvRemoteVlanPortModel::kColPvid)
        return;
    box->clear();
    for (int pvid : m_pvids)
        box->addItem(QString::number(pvid));
    const QString current = index.data(kValueRole).toString();
    // The box's line edit would keep any text; pick the matching item when there is one.
    const int at = box->findText(current);
    if (at >= 0)
        box->setCurrentIndex(at);
    box->setCurrentText(current);
}

void kvRemoteVlanPortDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (box && index.column() == kvRemoteVlanPortModel::kColPvid)
        model->setData(index, box->currentText(), kValueRole);
}

void kvRemoteVlanPortDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    if (index.column() != kvRemoteVlanPortModel::kColPvid || option.rect.height() < 1)
        return;
    const QRect cell = option.rect;
    editor->setFixedHeight(cell.height() - kVlanEditorMargin);
    editor->move(cell.left() + (cell.width() - kEditorWidth) / 2, cell.top() + (cell.height() - editor->height()) / 2);
}

void kvRemoteVlanPortDelegate::setAllPvid(QList<int> pvids) { m_pvids = std::move(pvids); }
