#include "KvLocalLogsModel.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvLogRecords.h"

#include <QDateTime>

namespace {

constexpr int kSystemMainType = 2;
constexpr int kRecordMarkText = 2545;
const char kClientTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const char kDeviceTimeFormat[] = "MM/dd/yyyy hh:mm:ss";
// The device's SDK queries write their times as the client's own logs do.
const char kDeviceSdkTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QStringList headerTexts(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << LoadStringFromID(id);
    return texts;
}

} // namespace

KvLocalLogsModel::KvLocalLogsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    updateHeaderData(0, true);
}

KvLocalLogsModel::~KvLocalLogsModel()
{
    qDeleteAll(m_all);
}

void KvLocalLogsModel::ClearAllLogs()
{
    beginResetModel();
    m_page.clear();
    m_filtered.clear();
    qDeleteAll(m_all);
    m_all.clear();
    endResetModel();
}

void KvLocalLogsModel::setLogs(const QList<KvLogBaseClass *> &logs)
{
    beginResetModel();
    m_page.clear();
    m_filtered.clear();
    qDeleteAll(m_all);
    m_all = logs;
    endResetModel();
}

int KvLocalLogsModel::onePageLogs(int page, const QString &key, bool setKey)
{
    beginResetModel();
    if (page <= 0)
        page = 1;
    if (setKey)
        m_key = key;
    m_filtered.clear();
    if (m_key.isEmpty()) {
        m_filtered = m_all;
    } else {
        for (KvLogBaseClass *log : qAsConst(m_all)) {
            if (log->m_content.contains(m_key, Qt::CaseInsensitive)
                || log->m_channelName.contains(m_key, Qt::CaseInsensitive)
                || log->m_time.contains(m_key, Qt::CaseInsensitive))
                m_filtered << log;
        }
    }
    const int pages = qMax(1, (m_filtered.size() + kPageSize - 1) / kPageSize);
    page = qMin(page, pages);
    m_page = m_filtered.mid((page - 1) * kPageSize, kPageSize);
    endResetModel();
    return pages;
}

void KvLocalLogsModel::updateHeaderData(int mainType, bool clientLogs)
{
    m_clientLogs = clientLogs;
    if (!clientLogs) {
        m_headers = headerTexts({154, 480, 479, 481, 482, 483, 2543, 2544});
        return;
    }
    m_mainType = mainType;
    m_headers = mainType == kSystemMainType ? headerTexts({154, 481, 482, 483})
                                            : headerTexts({154, 478, 479, 481, 482, 483});
}

KvLogBaseClass *KvLocalLogsModel::getFilterLogForIndex(int index) const
{
    return index >= 0 && index < m_filtered.size() ? m_filtered.at(index) : nullptr;
}

QString KvLocalLogsModel::displayTime(const QString &text, bool clientLogs)
{
    QDateTime time = QDateTime::fromString(text, QLatin1String(clientLogs ? kClientTimeFormat : kDeviceTimeFormat));
    // Device logs over HTTP write month first; those read over the SDK do not
    // (read month first, their time column would stay empty).
    if (!clientLogs && !time.isValid())
        time = QDateTime::fromString(text, QLatin1String(kDeviceSdkTimeFormat));
    return KvDateTime::display(time, KvDateTime::DisplayDateTimeFormat(0));
}

int KvLocalLogsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_page.size();
}

int KvLocalLogsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QModelIndex KvLocalLogsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_page.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column, m_page.at(row));
}

QVariant KvLocalLogsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_page.size()
        || index.column() >= m_headers.size())
        return QVariant();
    const KvLogBaseClass *log = m_page.at(index.row());
    const int column = index.column();
    if (column == 0)
        return index.row() + 1;
    if (!m_clientLogs) {
        switch (column) {
        case 1:
            return log->m_deviceName;
        case 2:
            return log->m_channelName;
        case 3:
            return log->m_typeName;
        case 4:
            return displayTime(log->m_time, false);
        case 5:
            return log->m_content;
        case 6:
            return log->m_hasRecord ? LoadStringFromID(kRecordMarkText) : QString();
        default:
            return log->m_details;
        }
    }
    // The system set has no group and channel columns.
    const int field = m_mainType == kSystemMainType ? column + 2 : column;
    switch (field) {
    case 1:
        return log->m_groupName;
    case 2:
        return log->m_channelName;
    case 3:
        return log->m_typeName;
    case 4:
        return displayTime(log->m_time, true);
    default:
        return log->m_content;
    }
}

QVariant KvLocalLogsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kAlignCentre;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}
