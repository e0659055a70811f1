/*
 * Holds plate records for a table view in two ways, chosen by the mode. In device mode m_rows owns
 * the records of the page last listed; in the other modes m_whole owns the imported list and
 * m_rows just points at one page of it. m_upload remembers the records sent, in order, so that
 * results can be matched by index. Records are freed only after forget has taken them out of
 * m_rows and m_upload, and m_releases then goes up so that pointers taken earlier can be
 * recognised as stale.
 */
#include "KvLPTableModel.h"

#include "CXmlLanguage.h"
#include "KvLPCsv.h"

namespace {

// Titles of the columns from the plate number on, by string id.
// "Domicile" is the owner's address and "Job" the owner's job; the import
// reads the columns by position, whatever their titles.
const int kFieldTitleIds[] = {2020, 796, 2234, 2235, 2228, 1342, 947, 2236, 4371, 4372, 950};
constexpr int kStatusTitleId = 265;
constexpr int kEditTitleId = 919;
constexpr int kCenter = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kTextFields = 11;

} // namespace

KvLPTableModel::KvLPTableModel(DeviceIteminfo *device, int mode, QObject *parent)
    : QAbstractTableModel(parent), m_mode(mode), m_device(device)
{
    // The untitled first column holds the check box. Device mode has two columns before the plate
    // number and 13 in all; the other modes add the status column and have 14.
    m_titles << QString();
    if (m_mode != DeviceMode)
        m_titles << LoadStringFromID(kStatusTitleId);
    m_titles << LoadStringFromID(kEditTitleId);
    for (int id : kFieldTitleIds)
        m_titles << LoadStringFromID(id);
}

KvLPTableModel::~KvLPTableModel()
{
    // Only the owning list is deleted. Outside device mode the shown rows are also in m_whole, and
    // deleting both would free them twice.
    qDeleteAll(m_mode == DeviceMode ? m_rows : m_whole);
}

QVariant KvLPTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

int KvLPTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int KvLPTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_titles.size(); }

QString KvLPTableModel::cellText(const _LICENSEPLATEINFO &r, int field) const
{
    // The field numbers follow the order of kFieldTitleIds, which is also the order of the CSV
    // columns.
    switch (field) {
    case 0: return r.strPlate;
    case 1: return kvplate::colorName(r.nColor);
    case 2: return r.strCarBrand;
    case 3: return r.strCarType;
    case 4: return r.strOwner;
    case 5: return kvplate::sexName(r.nSex);
    case 6: return r.strIdCode;
    case 7: return r.strPhone;
    case 8: return r.strDomicile;
    case 9: return r.strJob;
    case 10: return r.strRemark;
    default: return QString();
    }
}

QVariant KvLPTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const _LICENSEPLATEINFO &r = *m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // Columns before the plate number give a negative field and so have no text.
        const int field = index.column() - plateColumn();
        if (field < 0 || field >= kTextFields)
            return QVariant();
        return cellText(r, field);
    }
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(r.nCheckState) : QVariant();
    case Qt::TextAlignmentRole:
        return kCenter;
    // The status is 1 once a record is picked for upload, 3 when the device took it and 2 when it
    // refused; it is given for whichever column is asked.
    case kStatusRole:
        return m_mode == DeviceMode ? QVariant() : QVariant(r.nImportStatus);
    default:
        return QVariant();
    }
}

bool KvLPTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid() || !index.isValid() || index.row() >= m_rows.size())
        return true;
    m_rows.at(index.row())->nCheckState = value.toInt();
    emit dataChanged(index, index);
    // The header's check box sums up the rows, so it is worked out again after each change.
    emit checkStateToHeaderView(analyseDataChange());
    return true;
}

Qt::ItemFlags KvLPTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

int KvLPTableModel::analyseDataChange() const
{
    int checked = 0;
    for (const _LICENSEPLATEINFO *r : m_rows)
        checked += r->nCheckState == Qt::Checked ? 1 : 0;
    // Tested first, because with no rows the comparison below would be 0 == 0 and show the header
    // as checked.
    if (checked == 0)
        return Qt::Unchecked;
    return checked == m_rows.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void KvLPTableModel::onCheckStateChange(int state)
{
    beginResetModel();
    // Only the shown rows change; records on other pages keep their check state.
    for (_LICENSEPLATEINFO *r : qAsConst(m_rows))
        r->nCheckState = state;
    endResetModel();
}

_LICENSEPLATEINFO *KvLPTableModel::newRecord() const
{
    auto *r = new _LICENSEPLATEINFO;
    r->pDevice = m_device;
    return r;
}

void KvLPTableModel::forget(const QList<_LICENSEPLATEINFO *> &records)
{
    // An upload slot keeps its place (empty) so that the device's results,
    // which come in upload order, still reach the records that remain.
    for (_LICENSEPLATEINFO *r : records) {
        // Takes the records out of m_upload and m_rows but neither frees them nor touches m_whole.
        // It must run before the records are deleted.
        for (auto &slot : m_upload)
            if (slot == r)
                slot = nullptr;
        m_rows.removeAll(r);
    }
}

void KvLPTableModel::AddLPList(const QJsonArray &plates)
{
    beginResetModel();
    // A copy is needed because forget empties m_rows while going through this list. The old rows
    // are freed here, so this method fits only the mode in which m_rows owns them.
    const QList<_LICENSEPLATEINFO *> old = m_rows;
    forget(old);
    qDeleteAll(old);
    // Makes updateRecord refuse pointers handed out before this listing.
    ++m_releases;
    for (const QJsonValue &v : plates) {
        auto *r = new _LICENSEPLATEINFO(kvplate::fromJson(v.toObject()));
        r->pDevice = m_device;
        m_rows << r;
    }
    emit checkStateToHeaderView(analyseDataChange());
    endResetModel();
}

_LICENSEPLATEINFO *KvLPTableModel::getInitInfo(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

QJsonArray KvLPTableModel::getSelInfo() const
{
    QJsonArray out;
    // Looks at the shown rows only, not at checked records on other pages.
    for (const _LICENSEPLATEINFO *r : m_rows)
        if (r->nCheckState == Qt::Checked)
            out.append(QJsonObject{{"Id", r->strPlate}});
    return out;
}

QList<_LICENSEPLATEINFO *> KvLPTableModel::getSelLPInfo()
{
    // The upload list is built anew from the checked rows, in row order. It must be sent in this
    // order, since RefreshUploadRes matches by position.
    m_upload.clear();
    for (_LICENSEPLATEINFO *r : qAsConst(m_rows)) {
        if (r->nCheckState == Qt::Checked) {
            r->nImportStatus = 1;
            m_upload << r;
        }
    }
    return m_upload;
}

QList<_LICENSEPLATEINFO *> KvLPTableModel::uploadList() const
{
    // Leaves out the slots emptied by forget, so positions here may differ from those of the
    // device's results.
    QList<_LICENSEPLATEINFO *> out;
    for (_LICENSEPLATEINFO *r : m_upload)
        if (r)
            out << r;
    return out;
}

QList<_LICENSEPLATEINFO *> KvLPTableModel::takeWholeListForUpload()
{
    beginResetModel();
    // Takes the records of all pages, checked or not. The reset makes the view read the new
    // status.
    for (_LICENSEPLATEINFO *r : qAsConst(m_whole))
        r->nImportStatus = 1;
    m_upload = m_whole;
    endResetModel();
    return m_upload;
}

QJsonObject KvLPTableModel::BulkAddInit()
{
    return {{"VoicePromptsTm", kvplate::templateTimes()},
            {"VoicePromptsSel", kvplate::templateOutputs()},
            {"VoicePromptsChn", kvplate::templateChannels()}};
}

void KvLPTableModel::showFirstPage()
{
    beginResetModel();
    // Copies pointers only; the records stay owned by m_whole.
    m_rows = m_whole.mid(0, kPageSize);
    endResetModel();
}

void KvLPTableModel::ImportLPInfoListByCSV(const QString &path)
{
    // A file that cannot be opened gives no lines and adds nothing. Records are appended, so a
    // second import extends the first.
    const QList<QStringList> lines = kvlpcsv::readPlateLines(path);
    const QJsonObject voice = BulkAddInit();
    for (const QStringList &fields : lines) {
        _LICENSEPLATEINFO *r = newRecord();
        kvlpcsv::fillRecord(*r, fields);
        r->VoicePromptsTm = voice.value(QLatin1String("VoicePromptsTm")).toArray();
        r->VoicePromptsSel = voice.value(QLatin1String("VoicePromptsSel")).toArray();
        r->VoicePromptsChn = voice.value(QLatin1String("VoicePromptsChn")).toArray();
        m_whole << r;
    }
    showFirstPage();
}

void KvLPTableModel::ImportLpInfoListByCapture(const QStringList &plates)
{
    const QJsonObject voice = BulkAddInit();
    for (const QString &plate : plates) {
        _LICENSEPLATEINFO *r = newRecord();
        // Only the number is known here; the remaining fields keep the values of a new record,
        // apart from the voice prompts. Repeated numbers are not merged.
        r->strPlate = plate;
        r->VoicePromptsTm = voice.value(QLatin1String("VoicePromptsTm")).toArray();
        r->VoicePromptsSel = voice.value(QLatin1String("VoicePromptsSel")).toArray();
        r->VoicePromptsChn = voice.value(QLatin1String("VoicePromptsChn")).toArray();
        m_whole << r;
    }
    showFirstPage();
}

void KvLPTableModel::RefreshModelPage(int page)
{
    beginResetModel();
    // Pages count from 1, so page 3 starts at 2 * kPageSize. A page below 1 or past the end shows
    // an empty table.
    const int from = (page - 1) * kPageSize;
    m_rows = (page >= 1 && from < m_whole.size()) ? m_whole.mid(from, kPageSize) : QList<_LICENSEPLATEINFO *>();
    emit checkStateToHeaderView(analyseDataChange());
    endResetModel();
}

void KvLPTableModel::DeleteSelLPInfo()
{
    QList<_LICENSEPLATEINFO *> removed;
    // Covers all pages. Going backwards keeps the indexes valid after takeAt, and prepend restores
    // the list order.
    for (int i = m_whole.size() - 1; i >= 0; --i)
        if (m_whole.at(i)->nCheckState == Qt::Checked)
            removed.prepend(m_whole.takeAt(i));
    // Freed records must not stay where results or rows still reach them.
    forget(removed);
    // Sent before the records are freed, so a slot run directly by it cannot meet freed memory
    // through a pointer it still holds.
    emit RefreshTableList(m_whole.size());
    qDeleteAll(removed);
    if (!removed.isEmpty())
        ++m_releases;
}

bool KvLPTableModel::updateRecord(quint64 releases, _LICENSEPLATEINFO *record, const _LICENSEPLATEINFO &value)
{
    // The count is compared before the pointer is used: the record may have been freed, and a new
    // one may even stand at the same address.
    if (releases != m_releases || !record)
        return false;
    *record = value;
    const int row = m_rows.indexOf(record);
    // A record on another page is updated as well, but has no row to repaint.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void KvLPTableModel::RefreshUploadRes(const QJsonArray &results)
{
    beginResetModel();
    // Results 0 and -12 give the first two records status 3 and 2. Emptied slots are skipped yet
    // still use up their result, and records without a result keep their status.
    for (int i = 0; i < results.size() && i < m_upload.size(); ++i)
        if (_LICENSEPLATEINFO *r = m_upload.at(i))
            r->nImportStatus = results.at(i).toInt() == 0 ? 3 : 2;
    endResetModel();
}
