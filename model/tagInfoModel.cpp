#include "tagInfoModel.h"

#include "CXmlLanguage.h"
#include "KvDate.h"

namespace {
constexpr int kTagCentred = Qt::AlignCenter;
constexpr int kTagTitleIds[tagInfoModel::ColumnCount] = {154, 1674, 751, 1233, 482, 2173, 919, 54};
const QString kDeviceDateFormat = QStringLiteral("MM/dd/yyyy");
} // namespace

tagInfoModel::tagInfoModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int id : kTagTitleIds)
        headerTexts << LoadStringFromID(id);
}

int tagInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : tags.size();
}

int tagInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headerTexts.size();
}

QVariant tagInfoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kTagCentred;
    if (index.row() >= tags.size())
        return QVariant();
    const tagDevInfo_ &tag = tags.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColNumber:
            // Text, not a number: the view would write a number with the
            // workstation locale's digits.
            return QString::number(index.row() + 1);
        case ColName:
            return tag.tagName;
        case ColChannel:
            return tag.channelName;
        case ColDate:
            return KvDate::display(QDate::fromString(tag.tagDate, kDeviceDateFormat),
                                   KvDate::DisplayDateFormat(KvDate::FULL_DATE));
        case ColTime:
            return tag.tagTime;
        default:
            return QVariant();
        }
    }
    if (role == kIconStateRole) {
        switch (index.column()) {
        case ColPlay:
            return tag.playState;
        case ColEdit:
            return tag.editState;
        case ColDelete:
            return tag.deleteState;
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QVariant tagInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headerTexts.size())
        return headerTexts.at(section);
    return QVariant();
}

Qt::ItemFlags tagInfoModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void tagInfoModel::setTagInfo(const QList<tagDevInfo_> &list)
{
    beginResetModel();
    tags = list;
    endResetModel();
}

void tagInfoModel::delTag(int tagIndex)
{
    beginResetModel();
    for (int row = 0; row < tags.size(); ++row) {
        if (tags.at(row).tagIndex == tagIndex) {
            tags.removeAt(row);
            break;
        }
    }
    endResetModel();
}

void tagInfoModel::ModifyTag(int tagIndex, const QString &name)
{
    beginResetModel();
    for (tagDevInfo_ &tag : tags) {
        if (tag.tagIndex == tagIndex) {
            tag.tagName = name;
            break;
        }
    }
    endResetModel();
}

qint32 *tagInfoModel::buttonState(const QModelIndex &cell)
{
    if (!cell.isValid() || cell.row() < 0 || cell.row() >= tags.size())
        return nullptr;
    tagDevInfo_ &tag = tags[cell.row()];
    switch (cell.column()) {
    case ColPlay:
        return &tag.playState;
    case ColEdit:
        return &tag.editState;
    case ColDelete:
        return &tag.deleteState;
    default:
        return nullptr;
    }
}

void tagInfoModel::setItemState(const QModelIndex &cell, int state)
{
    if (!cell.isValid() || cell.model() != this)
        return;
    if (qint32 *current = buttonState(cell)) {
        if (*current == kStatePressed || state == kStatePressed) {
            *current = state;
        } else if (*current == kStateHover) {
            return;
        } else {
            // At most one cell of the table shows hover at a time.
            clearIconState();
            *buttonState(cell) = state;
        }
    }
    emit dataChanged(cell, cell);
}

void tagInfoModel::setFixItemState(const QModelIndex &cell, int state)
{
    if (!cell.isValid() || cell.model() != this)
        return;
    if (qint32 *current = buttonState(cell)) {
        if (*current == state)
            return;
        *current = state;
    }
    emit dataChanged(cell, cell);
}

void tagInfoModel::clearIconState()
{
    for (int row = 0; row < tags.size(); ++row) {
        for (int column : {ColPlay, ColEdit, ColDelete}) {
            const QModelIndex cell = index(row, column);
            qint32 *state = buttonState(cell);
            if (*state != kStateNormal) {
                *state = kStateNormal;
                emit dataChanged(cell, cell);
            }
        }
    }
}

QList<tagDevInfo_> tagInfoModel::getSourceData() const
{
    return tags;
}

tagDevInfo_ tagInfoModel::getCurRowInfo(int row) const
{
    return tags.value(row);
}
