#include "KvPersonFillCheckModel.h"

#include "CXmlLanguage.h"
#include "KvCheckTableRules.h"
#include "KvDate.h"

#include <QDateTime>

namespace {

constexpr int kFillCheckTitleIds[] = {154, 919, 1638, 1639, 264, 77, 950};
const QString kStoredTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

enum FillCheckColumn {
    kColumnCheck = 0,
    kColumnNumber = 1,
    kColumnEdit = 2,
    kColumnMainType = 3,
    kColumnSubType = 4,
    kColumnStart = 5,
    kColumnEnd = 6,
    kColumnRemark = 7,
};

QString shownTime(const QString &stored)
{
    return KvDateTime::display(QDateTime::fromString(stored, kStoredTimeFormat), KvDateTime::DisplayDateTimeFormat(0));
}

} // namespace

KvPersonFillCheckModel::KvPersonFillCheckModel(QObject *parent) : QAbstractTableModel(parent)
{
    headers << tr(" ");
    for (int id : kFillCheckTitleIds)
        headers << LoadStringFromID(id);
}

int KvPersonFillCheckModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fillCheckList.size();
}

int KvPersonFillCheckModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headers.size();
}

QVariant KvPersonFillCheckModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return kvchecktable::headerText(headers, section, orientation, role);
}

Qt::ItemFlags KvPersonFillCheckModel::flags(const QModelIndex &index) const
{
    return kvchecktable::cellFlags(index);
}

QVariant KvPersonFillCheckModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= fillCheckList.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const FillCheckInfo *f = fillCheckList.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == kColumnCheck)
        return f->checkState;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case kColumnNumber:
        return index.row() + 1;
    case kColumnMainType:
        return f->mainType;
    case kColumnSubType:
        return f->subType;
    case kColumnStart:
        return shownTime(f->startTime);
    case kColumnEnd:
        return shownTime(f->endTime);
    case kColumnRemark:
        return f->remark;
    default:
        return QVariant();
    }
}

bool KvPersonFillCheckModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole && value.isValid() && index.isValid() && index.row() < fillCheckList.size()) {
        fillCheckList.at(index.row())->checkState = value.toInt();
        emit dataChanged(index, index, {Qt::CheckStateRole});
        analyseDataChange();
    }
    return true;
}

void KvPersonFillCheckModel::getFillCheckInfo(QList<FillCheckInfo *> infos)
{
    beginResetModel();
    fillCheckList = infos;
    endResetModel();
}

QList<FillCheckInfo *> KvPersonFillCheckModel::getCheckPersonInfo() const
{
    return kvchecktable::checkedRows(fillCheckList);
}

void KvPersonFillCheckModel::analyseDataChange()
{
    emit checkstatetoheadview(kvchecktable::summary(kvchecktable::checkedCount(fillCheckList), fillCheckList.size()));
}

void KvPersonFillCheckModel::oncheckstatechange(int state)
{
    beginResetModel();
    kvchecktable::setAllChecks(fillCheckList, state);
    endResetModel();
}
