#include "KvLoDownloadFileModel.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvLocalRecordFileInfo.h"
#include "KvPBDownloadFileModel.h"
#include "ResFun.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kLxTitleIds[KvLoDownloadFileModel::ColumnCount] = {106, 264, 77, 245, 265, 1010};
constexpr int kLxTextNotMarked = 773;
constexpr int kLxTextMarked = 774;
constexpr double kLxBytesPerMiB = 1048576.0;
constexpr int kLxBoxIcon = 14;
constexpr int kLxNumberGap = 6;
constexpr int kLxNumberRise = 2;
constexpr QSize kLxNumberBox{50, 20};
// Tables darker than this lightness (0-255) draw the row numbers light.
constexpr int kLxDarkBaseLightness = 128;
} // namespace

namespace kvlocalexport {
double fileSizeMiB(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0.0;
    return double(file.size()) / kLxBytesPerMiB;
}
} // namespace kvlocalexport

KvLoDownloadFileModel::KvLoDownloadFileModel() : KvTableModel(nullptr)
{
    for (int id : kLxTitleIds)
        m_lstHeader << LoadStringFromID(id);
}

KvLoDownloadFileModel::~KvLoDownloadFileModel() = default;

QModelIndex KvLoDownloadFileModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

int KvLoDownloadFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lstRecordFile.size();
}

int KvLoDownloadFileModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lstHeader.size();
}

QVariant KvLoDownloadFileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return QVariant();
    if (role == CheckRole) {
        if (index.column() != ColumnCheck || m_lstCheckedRow.isEmpty())
            return QVariant();
        return m_lstCheckedRow.contains(index.row());
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const KvLocalRecordFileInfo *f = m_lstRecordFile.at(index.row());
    if (!f)
        return QVariant();
    // The save span is what the operator knows the file by; the index's own
    // span stands in for rows that never got one.
    const bool saved = f->saveStartTime.isValid();
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    switch (index.column()) {
    case ColumnStart:
        return KvDateTime::display(saved ? f->saveStartTime : f->start, format);
    case ColumnEnd:
        return KvDateTime::display(saved ? f->saveTime : f->end, format);
    case ColumnSize:
        return QString::asprintf("%0.2fM", kvlocalexport::fileSizeMiB(f->path));
    case ColumnState:
        return LoadStringFromID(m_marked.contains(index.row()) ? kLxTextMarked : kLxTextNotMarked);
    default:
        return QVariant();
    }
}

bool KvLoDownloadFileModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != CheckRole || !index.isValid() || !validRow(index.row()))
        return KvTableModel::setData(index, value, role);
    const int row = index.row();
    if (value.toInt() == Qt::Checked) {
        if (!m_lstCheckedRow.contains(row))
            m_lstCheckedRow.append(row);
        m_marked.insert(row);
    } else {
        m_lstCheckedRow.removeOne(row);
        m_marked.remove(row);
    }
    beginResetModel();
    endResetModel();
    emit checkStateToHeaderView(m_lstCheckedRow.isEmpty()                   ? Qt::Unchecked
                                : m_lstCheckedRow.size() == rowCount()      ? Qt::Checked
                                                                            : Qt::PartiallyChecked);
    return true;
}

QVariant KvLoDownloadFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_lstHeader.size())
        return QVariant();
    return m_lstHeader.at(section);
}

Qt::ItemFlags KvLoDownloadFileModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColumnCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void KvLoDownloadFileModel::setRecfileInfo(const QList<KvLocalRecordFileInfo *> &files)
{
    beginResetModel();
    m_lstRecordFile = files;
    m_lstCheckedRow.clear();
    m_marked.clear();
    endResetModel();
}

void KvLoDownloadFileModel::headerViewStateToTable(int state)
{
    const bool all = state == Qt::Checked;
    m_lstCheckedRow.clear();
    m_marked.clear();
    double total = 0.0;
    if (all) {
        // Every row is checked; an unreadable file adds nothing to the total.
        for (int row = 0; row < m_lstRecordFile.size(); ++row) {
            const KvLocalRecordFileInfo *f = m_lstRecordFile.at(row);
            total += f ? kvlocalexport::fileSizeMiB(f->path) : 0.0;
            m_lstCheckedRow.append(row);
            m_marked.insert(row);
        }
    }
    emit updateSelectFileSizeReq(all && total > 0 ? total : 0.0);
    beginResetModel();
    endResetModel();
}

KvLoDownloadFileDelegate::KvLoDownloadFileDelegate() : QStyledItemDelegate(nullptr) {}

QRect KvLoDownloadFileDelegate::getCheckBoxRect(const QStyleOptionViewItem &option)
{
    return KvPBDownloadFileDelegate::getCheckBoxRect(option);
}

void KvLoDownloadFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != KvLoDownloadFileModel::ColumnCheck)
        return;
    const bool checked = index.data(KvLoDownloadFileModel::CheckRole).toBool();
    QStyleOptionButton box;
    box.iconSize = QSize(kLxBoxIcon, kLxBoxIcon);
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    box.rect = getCheckBoxRect(option);
    box.icon = QIcon(ResFun::GetPngResUrlByName(
        checked ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected"), true));
    QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter);
    painter->save();
    // Black numbers are meant for a light table: on a dark style they take
    // the table's own text colour, as black on the dark theme's table ground
    // (#1f2226) reads at 1.32 : 1 and cannot be read.
    const bool darkTable = option.palette.color(QPalette::Base).lightness() < kLxDarkBaseLightness;
    painter->setPen(darkTable ? option.palette.color(QPalette::Text) : QColor(Qt::black));
    painter->drawText(QRect(QPoint(box.rect.right() + kLxNumberGap, box.rect.top() - kLxNumberRise), kLxNumberBox),
                      QString::number(index.row() + 1));
    painter->restore();
}

bool KvLoDownloadFileDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!model || !index.isValid())
        return false;
    if (index.column() == KvLoDownloadFileModel::ColumnCheck && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && getCheckBoxRect(option).contains(mouse->localPos().toPoint())) {
            const bool checked = index.data(KvLoDownloadFileModel::CheckRole).toBool();
            model->setData(index, checked ? Qt::Unchecked : Qt::Checked, KvLoDownloadFileModel::CheckRole);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
