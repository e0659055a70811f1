/*
 * Holds the record folders of a settings table in two parallel lists: m_rows is the list in use
 * and as written to the settings, m_shown is what the view displays and the operator edits. load()
 * builds both from the settings array, and edits then change m_shown alone until
 * SaveDiskChangeState() copies them into m_rows and writes them out. Free sizes and a change of
 * current folder come back through UpdataDiskFreesize() and SwitchPath(), which pair rows by
 * index. Both lists must therefore keep the same length and order.
 */
#include "kvLocalRecDiskModel.h"

#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "KvFolderAccess.h"
#include "KvLocalDisk.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"

#include <QDir>
#include <QLocale>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>

namespace {
constexpr int kShowMs = 3000;
// load() and write() must use the same name: under another one load() finds no rows and falls back
// to its first-start folder.
const char *const kGroup = "LocalRecordSaveMng";

// A size of 0 gives an empty cell, as in the placeholder row.
QString gb(quint64 mib) { return mib == 0 ? QString() : kvlocaldisk::gbText(mib); }
} // namespace

// The header list alone sets the column count: the empty title over the check boxes plus seven
// texts make eight columns. Rows appear only once load() has run.
kvLocalRecDiskModel::kvLocalRecDiskModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_headers << QString();
    for (int id : {106, 1010, 1012, 1013, 1014, 2112, 1064})
        m_headers << LoadStringFromID(id);
}

// Reads the saved rows, measures their disks, adds a first-start folder or a placeholder where
// needed, then rebuilds the shown copy from the result. Edits that were not saved are lost.
void kvLocalRecDiskModel::load()
{
    beginResetModel();
    m_rows.clear();
    m_shown.clear();
    QStringList seen;
    if (QSettings *s = KvAppSettingItemBase::settings()) {
        const int n = s->beginReadArray(QLatin1String(kGroup));
        for (int i = 0; i < n; ++i) {
            s->setArrayIndex(i);
            KvRecordDiskRow r;
            r.path = s->value(QStringLiteral("Filepath")).toString();
            r.custom = s->value(QStringLiteral("custom"), false).toBool();
            r.kind = s->value(QStringLiteral("status"), 0).toInt();
            r.reservedMiB = s->value(QStringLiteral("reservedSize"), kDefaultReserveMiB).toULongLong();
            r.sizeText = s->value(QStringLiteral("retainSize"), QString::fromLatin1(kDefaultReserveText)).toString();
            // Has to come before the folder check below, which would drop the placeholder because
            // its text is no directory.
            if (r.custom && (r.path.isEmpty() || isPlaceholder(r.path))) {
                // The placeholder comes back as it was saved: not a folder, never checked.
                r.path = LoadStringFromID(kPlaceholderText);
                r.kind = KvRecordDiskRow::kUnused;
                r.spaceState = kPlaceholderState;
                m_rows << r;
                continue;
            }
            // A folder that is gone (its disk unmounted), or the empty mount
            // point of a disk that is away, is not measured on the disk below
            // it: the entry is dropped.
            if (r.path.isEmpty() || !QFileInfo(r.path).isDir() || kv::isUnderAbsentMount(r.path))
                continue;
            // Noted before the size check, so a folder whose disk is too small for a row still has
            // its mount point recorded.
            seen << r.path;
            r.totalMiB = kvlocaldisk::totalMiB(r.path);
            // A total of 0 passes and the row stays; only a disk with a known size below the
            // minimum is left out.
            if (r.totalMiB > 0 && r.totalMiB < kSmallestDiskMiB)
                continue;
            r.freeMiB = kvlocaldisk::freeMiB(r.path);
            // Free space must exceed the reserve: with 3072 reserved, 3073 free gives 1 and
            // exactly 3072 gives 0.
            r.spaceState = r.reservedMiB < r.freeMiB ? 1 : 0;
            r.isRoot = kvlocaldisk::volumeOf(r.path).root == QLatin1String("/");
            m_rows << r;
        }
        s->endArray();
    }
    // A disk's mount point now is kept as such: once that disk is unmounted
    // the folder is away, not a folder of the disk below.
    for (const QString &folder : qAsConst(seen))
        kv::noteChosenFolderIfMounted(folder);
    // A saved placeholder counts as a row, so a list holding only that gets no first-start folder.
    if (m_rows.isEmpty()) {
        // First start: a folder in the home folder, not yet checked.
        const QString program = GlobalArg::programName() ? *GlobalArg::programName() : QString();
        const QString folder = QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + program + QStringLiteral("/localRecordFile"));
        QDir().mkpath(folder);
        const quint64 total = kvlocaldisk::totalMiB(folder);
        // When the new folder's disk cannot be measured no row is made, and the list may stay
        // empty.
        if (total > 0) {
            const quint64 available = kvlocaldisk::freeMiB(folder);
            KvRecordDiskRow r;
            r.path = folder;
            r.totalMiB = total;
            r.reservedMiB = kvlocaldisk::defaultReserveMiB(available);
            r.freeMiB = available > r.reservedMiB ? available - r.reservedMiB : 0;
            // Three outcomes: with a reserve of 9216, 10000 available gives 1, 9000 gives 2 and
            // nothing available gives 0. The kind stays kUnused, so the folder is not recorded to
            // until it is checked and saved.
            r.spaceState = available == 0 ? 0 : (available > r.reservedMiB ? 1 : 2);
            // GB with one decimal (9216 MiB is "9.0"): the remainder in MiB
            // written after the point would show 8976 MiB as "8.784" GB, and
            // the editor reads the text back as GB.
            r.sizeText = QLocale::c().toString(double(r.reservedMiB) / 1024.0, 'f', 1);
            r.isRoot = kvlocaldisk::volumeOf(folder).root == QLatin1String("/");
            m_rows << r;
        }
    }
    // At most one placeholder is added, and only while no custom row exists. A custom folder
    // dropped above because it was gone is thus replaced by a placeholder.
    const bool anyCustom = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const KvRecordDiskRow &r) { return r.custom; });
    const KvAppSettings *edition = KvAppSettings::instance();
    if (!anyCustom && edition && (edition->isNormal || edition->recordFolderPlaceholderEdition)) {
        KvRecordDiskRow placeholder;
        placeholder.path = LoadStringFromID(kPlaceholderText);
        placeholder.spaceState = kPlaceholderState;
        placeholder.custom = true;
        placeholder.reservedMiB = 0;
        m_rows << placeholder;
    }
    for (const KvRecordDiskRow &r : qAsConst(m_rows)) {
        Shown d;
        d.path = r.path;
        d.totalMiB = r.totalMiB;
        d.freeMiB = r.freeMiB;
        d.reservedMiB = r.reservedMiB;
        d.isCurrent = r.kind == KvRecordDiskRow::kCurrent;
        // Standby and current both show as checked; any other saved status shows as unchecked.
        d.checkState = (r.kind == KvRecordDiskRow::kStandby || r.kind == KvRecordDiskRow::kCurrent) ? Qt::Checked : Qt::Unchecked;
        d.isRoot = r.isRoot;
        d.sizeText = r.sizeText;
        d.custom = r.custom;
        m_shown << d;
    }
    endResetModel();
    analyseDataChange();
}

bool kvLocalRecDiskModel::isPlaceholder(const QString &path) { return path == LoadStringFromID(kPlaceholderText); }

QString kvLocalRecDiskModel::currentFolder() const
{
    for (const KvRecordDiskRow &r : m_rows)
        if (r.kind == KvRecordDiskRow::kCurrent)
            return r.path;
    return QString();
}

void kvLocalRecDiskModel::setRecording(bool on)
{
    m_isRecording = on;
    // Only the last column depends on the recording state. The guard avoids building an index for
    // row -1 when the list is empty.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, kColumns - 1), index(m_shown.size() - 1, kColumns - 1));
    emit SendRecordStatus(on);
}

// Changes the shown copy only; the folder in use stays until SaveDiskChangeState().
void kvLocalRecDiskModel::setShownPath(int row, const QString &path)
{
    if (row >= 0 && row < m_shown.size())
        m_shown[row].path = path;
}

void kvLocalRecDiskModel::setShownReserve(int row, quint64 reservedMiB, const QString &sizeText)
{
    if (row < 0 || row >= m_shown.size())
        return;
    m_shown[row].reservedMiB = reservedMiB;
    m_shown[row].sizeText = sizeText;
}

// Works in two passes: the first only looks for a reason to refuse, the second changes the rows. A
// refusal therefore leaves m_rows and the settings as they were, with the operator's edits still
// shown.
bool kvLocalRecDiskModel::SaveDiskChangeState()
{
    for (int i = 0; i < m_rows.size() && i < m_shown.size(); ++i) {
        const KvRecordDiskRow &r = m_rows.at(i);
        if (r.kind != KvRecordDiskRow::kCurrent)
            continue;
        const Shown &d = m_shown.at(i);
        // While recording runs, the current folder may not get another path, another reserve or be
        // unchecked. Other rows may change, and without a recording probe nothing is refused here.
        const bool unchanged = d.path == r.path && d.reservedMiB == r.reservedMiB && d.checkState != Qt::Unchecked;
        if (!unchanged && m_recording && m_recording()) {
            if (Model_MsgHelper *m = Msg())
                m->setMsg(LoadStringFromID(kRefusedWhileRecordingText), kShowMs);
            return false;
        }
    }
    beginResetModel();
    bool current = false;
    for (int i = 0; i < m_rows.size() && i < m_shown.size(); ++i) {
        KvRecordDiskRow &r = m_rows[i];
        Shown &d = m_shown[i];
        if (d.checkState != Qt::Unchecked) {
            // The first checked row becomes current and later checked ones standby: checks of off,
            // on, off, on give the kinds 0, 2, 0, 1. With no row checked there is no current
            // folder.
            r.kind = current ? KvRecordDiskRow::kStandby : KvRecordDiskRow::kCurrent;
            d.isCurrent = !current;
            current = true;
        } else {
            r.kind = KvRecordDiskRow::kUnused;
            d.isCurrent = false;
        }
        // A folder just chosen: whether it is a mount point goes with it.
        if (d.path != r.path && !(r.custom && isPlaceholder(d.path)))
            kv::noteChosenFolder(d.path);
        r.path = d.path;
        r.reservedMiB = d.reservedMiB;
        r.sizeText = d.sizeText;
    }
    // The folders are in use at once; a settings file that could not take
    // them keeps the list before, and the handle writes them at its next
    // write with room, which is said.
    const bool written = write();
    endResetModel();
    analyseDataChange();
    // Sent even when the settings could not be written, because the new rows are already in use.
    // The return value is true in that case too.
    emit foldersSaved();
    if (!written) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(kvwritefolder::settingsHeldText(), false, 0, false, kShowMs, true);
    }
    return true;
}

void kvLocalRecDiskModel::UpdataDiskFreesize(const QList<KvRecordDiskRow> &rows)
{
    for (int i = 0; i < rows.size() && i < m_rows.size(); ++i) {
        // A row whose path was changed since the sizes were measured keeps its own figure instead
        // of taking another folder's.
        if (rows.at(i).path != m_rows.at(i).path)
            continue;
        m_rows[i].freeMiB = rows.at(i).freeMiB;
        if (i < m_shown.size())
            m_shown[i].freeMiB = rows.at(i).freeMiB;
    }
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 4), index(m_shown.size() - 1, 4));
}

// Takes over kind and space state by index without comparing paths, so the caller's list must have
// this model's order. Check marks stay as they are, and nothing is written to the settings here.
void kvLocalRecDiskModel::SwitchPath(const QList<KvRecordDiskRow> &rows)
{
    beginResetModel();
    for (int i = 0; i < rows.size() && i < m_rows.size(); ++i) {
        m_rows[i].kind = rows.at(i).kind;
        m_rows[i].spaceState = rows.at(i).spaceState;
        if (i < m_shown.size())
            m_shown[i].isCurrent = rows.at(i).kind == KvRecordDiskRow::kCurrent;
    }
    endResetModel();
    analyseDataChange();
}

bool kvLocalRecDiskModel::write()
{
    QSettings *s = KvAppSettingItemBase::settings();
    if (!s)
        return false;
    // Clears the old array first, so that a shorter list leaves no entries of the longer one
    // behind.
    s->remove(QLatin1String(kGroup));
    s->beginWriteArray(QLatin1String(kGroup), m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const KvRecordDiskRow &r = m_rows.at(i);
        s->setArrayIndex(i);
        s->setValue(QStringLiteral("Filepath"), r.path);
        s->setValue(QStringLiteral("status"), r.kind);
        s->setValue(QStringLiteral("reservedSize"), r.reservedMiB);
        s->setValue(QStringLiteral("retainSize"), r.sizeText);
        s->setValue(QStringLiteral("custom"), r.custom);
    }
    s->endArray();
    return KvAppSettingItemBase::writeSettings();
}

// Tells the header's check box 0 for none, 1 for some and 2 for all checked. The placeholder is
// not counted: two checked folders beside it give 2.
void kvLocalRecDiskModel::analyseDataChange()
{
    int checked = 0;
    int checkable = 0;
    for (const Shown &d : qAsConst(m_shown)) {
        if (isPlaceholder(d.path))
            continue;
        ++checkable;
        if (d.checkState == Qt::Checked)
            ++checked;
    }
    // Testing for 0 first makes a list without real folders report none rather than all.
    emit checkStateToHeaderView(checked == 0 ? 0 : (checked == checkable ? 2 : 1));
}

void kvLocalRecDiskModel::onCheckStateChange(int state)
{
    beginResetModel();
    // The placeholder names no folder: it stays unchecked.
    for (Shown &d : m_shown)
        if (!isPlaceholder(d.path))
            d.checkState = state;
    endResetModel();
    analyseDataChange();
    emit CheckPathModify();
}

int kvLocalRecDiskModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_shown.size(); }

int kvLocalRecDiskModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_headers.size(); }

QVariant kvLocalRecDiskModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return QVariant();
    const Shown &d = m_shown.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The reserve text is returned for editing whatever the column, so a delegate gets it from any
    // cell of the row.
    if (role == Qt::EditRole)
        return d.sizeText;
    if (role == Qt::ToolTipRole && index.column() == 2)
        return d.path;
    if (role == Qt::CheckStateRole && index.column() == 0)
        return d.checkState;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1: return index.row() + 1;
    case 2: return d.path;
    case 3: return gb(d.totalMiB);
    case 4: return gb(d.freeMiB);
    case 5: return d.sizeText;
    // Needs both the current folder and running recording; otherwise the cell is empty.
    case 7: return d.isCurrent && m_isRecording ? LoadStringFromID(kRecordingText) : QString();
    default: return QVariant();
    }
}

QVariant kvLocalRecDiskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}

Qt::ItemFlags kvLocalRecDiskModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Accepts check marks only; paths and reserves are changed through setShownPath() and
// setShownReserve(). The mark takes effect when the rows are saved.
bool kvLocalRecDiskModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_shown.size())
        return false;
    if (isPlaceholder(m_shown.at(index.row()).path)) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kPlaceholderRefusedText), kShowMs);
        return false;
    }
    m_shown[index.row()].checkState = value.toInt();
    analyseDataChange();
    emit CheckPathModify();
    return true;
}

// Lists the folders in use, not the unsaved edits, followed by the client folders last given to
// setFolders().
QList<KvRecordFolderEntry> kvLocalRecDiskModel::folders() const
{
    QList<KvRecordFolderEntry> out;
    for (const KvRecordDiskRow &r : m_rows) {
        if (r.custom && isPlaceholder(r.path))
            continue; // names no folder
        KvRecordFolderEntry e;
        e.path = r.path;
        e.totalMiB = r.totalMiB;
        e.freeMiB = r.freeMiB;
        e.kind = r.kind;
        out << e;
    }
    return out + m_clientFolders;
}

void kvLocalRecDiskModel::setFolders(const QList<KvRecordFolderEntry> &folders)
{
    m_clientFolders.clear();
    // Keeps client folders only, as record folders come from m_rows. A list obtained from
    // folders() can thus be handed back without doubling them.
    for (const KvRecordFolderEntry &e : folders)
        if (e.kind == KvRecordFolderEntry::kClientFolderKind)
            m_clientFolders << e;
}

void kvLocalRecDiskModel::updateDiskSizeRsp()
{
    QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
    for (KvRecordDiskRow &r : m_rows) {
        const quint64 total = kvlocaldisk::totalMiB(r.path);
        // Unlike in load(), a total of 0 is skipped here as well, so the placeholder or a folder
        // that cannot be measured keeps its former state and size.
        if (total < kSmallestDiskMiB)
            continue;
        const quint64 available = kvlocaldisk::freeMiB(r.path);
        r.spaceState = r.reservedMiB < available ? 1 : 0;
        r.freeMiB = available;
    }
}
