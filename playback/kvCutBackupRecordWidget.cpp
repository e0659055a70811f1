/*
 * Runs the dialog that confirms a cut backup. An edit of either time is corrected against its
 * bound and the other time, refreshes the range labels at once and schedules a delayed recount of
 * the recorded data. Each recount writes size, begin and end into the entries of m_channels, which
 * getFileDownInfo later turns into target paths. The download button checks folder, data and
 * space, publishes the folder and emits doneRequest; the paths are to be fetched after that.
 */
#include "kvCutBackupRecordWidget.h"

#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvFolderAccess.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvBackupCalc.h"
#include "kvDownloadDialogs.h"
#include "kvPlaybackBackup.h"

#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// String ids for the refusals of downloadFile: nothing recorded in the span, folder not there, too
// little free space.
constexpr int kCbMsgNothing = 623;
constexpr int kCbMsgNoFolder = 1058;
constexpr int kCbMsgNoSpace = 1059;

} // namespace

// The dialog works on its own copy of the channel list, so recounts do not alter the caller's
// entries. The two Init calls come last because they need all widgets: InitWindows fills the time
// edits, and InitDownloadWnd then reads them.
kvCutBackupRecordWidget::kvCutBackupRecordWidget(const QDateTime &lowerBound, const QDateTime &upperBound,
                                                 const QDateTime &start, const QDateTime &end,
                                                 const QList<_KvDownloadInfo> &channels, QWidget *parent)
    : Widget_DialogBase(parent), m_lower(lowerBound), m_upper(upperBound), m_start(start), m_end(end),
      m_channels(channels)
{
    setObjectName(QStringLiteral("kvCutBackupRecordWidget"));
    resize(531, 254);
    auto *grid = new QGridLayout(this);
    auto *times = new QGridLayout;
    times->setVerticalSpacing(10);
    m_pLabStart = new QLabel(this);
    m_pLabEnd = new QLabel(this);
    m_pStartTime = new QDateTimeEdit(this);
    m_pEndTime = new QDateTimeEdit(this);
    m_pStartLab = new QLabel(this);
    m_pEndLab = new QLabel(this);
    times->addWidget(m_pLabStart, 0, 0);
    times->addWidget(m_pLabEnd, 0, 1);
    times->addWidget(m_pStartTime, 1, 0);
    times->addWidget(m_pEndTime, 1, 1);
    times->addWidget(m_pStartLab, 2, 0);
    times->addWidget(m_pEndLab, 2, 1);
    grid->addLayout(times, 0, 0);
    auto *formats = new QHBoxLayout;
    m_RFradio = new QRadioButton(QStringLiteral("RF"), this);
    m_AVIradio = new QRadioButton(QStringLiteral("AVI"), this);
    m_Mp4radio = new QRadioButton(QStringLiteral("MP4"), this);
    m_Exeradio = new QRadioButton(QStringLiteral("exe"), this);
    for (QRadioButton *r : {m_RFradio, m_AVIradio, m_Mp4radio, m_Exeradio})
        formats->addWidget(r);
    grid->addLayout(formats, 1, 0);
    auto *bottom = new QGridLayout;
    auto *sizes = new QGridLayout;
    m_pLabSelect = new QLabel(this);
    // A placeholder until InitDownloadWnd puts in the counted size at the end of the constructor.
    m_pLabSelectSize = new QLabel(QStringLiteral("0M"), this);
    m_pLabFree = new QLabel(this);
    m_pLabFreeSize = new QLabel(QStringLiteral("0M"), this);
    for (QLabel *l : {m_pLabSelect, m_pLabFree})
        l->setMinimumSize(100, 23);
    for (QLabel *l : {m_pLabSelectSize, m_pLabFreeSize})
        l->setMinimumSize(75, 23);
    sizes->addWidget(m_pLabSelect, 0, 0);
    sizes->addWidget(m_pLabSelectSize, 0, 1);
    sizes->addWidget(m_pLabFree, 1, 0);
    sizes->addWidget(m_pLabFreeSize, 1, 1);
    bottom->addLayout(sizes, 0, 0);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto *folder = new QHBoxLayout;
    m_pLabDownload = new QLabel(this);
    m_pLabDownload->setMinimumSize(75, 23);
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setObjectName(QStringLiteral("m_pLineEditDownload"));
    m_pLineEditDownload->setMinimumSize(125, 23);
    // Only the folder button sets the folder: a typed one would be shown
    // while the backup went to the one chosen before.
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = new QPushButton(QStringLiteral("..."), this);
    m_pBtnDownloadDir->setFixedSize(50, 25);
    folder->addWidget(m_pLabDownload);
    folder->addWidget(m_pLineEditDownload);
    folder->addWidget(m_pBtnDownloadDir);
    bottom->addLayout(folder, 1, 0, 1, 2);
    auto *ok = new QHBoxLayout;
    ok->addStretch(1);
    m_pBtnDownload = new QPushButton(this);
    m_pBtnDownload->setMinimumSize(75, 25);
    ok->addWidget(m_pBtnDownload);
    bottom->addLayout(ok, 2, 0, 1, 2);
    grid->addLayout(bottom, 2, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    InitWindows();
    InitDownloadWnd();
}

kvCutBackupRecordWidget::~kvCutBackupRecordWidget() = default;

void kvCutBackupRecordWidget::InitWindows()
{
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    for (QDateTimeEdit *e : {m_pStartTime, m_pEndTime})
        e->setDisplayFormat(format);
    // The edits are filled before their change signals are connected below, so the initial values
    // run no correction and start no delayed recount.
    m_pStartTime->setDateTime(m_start);
    m_pEndTime->setDateTime(m_end);
    // These two formats cannot be picked by the operator, though their buttons are still passed to
    // checkedFormat.
    m_AVIradio->hide();
    m_Exeradio->hide();
    kvdownloaddlg::checkFormatFromSetting(m_RFradio, m_Mp4radio);
    m_pLabDownload->setText(LoadStringFromID(2687));
    m_pLabStart->setText(LoadStringFromID(753));
    m_pLabEnd->setText(LoadStringFromID(755));
    m_pLabSelect->setText(LoadStringFromID(771));
    m_pLabFree->setText(LoadStringFromID(899));
    m_pBtnDownload->setText(LoadStringFromID(715));
    m_pBtnDownload->setEnabled(true);
    for (QPushButton *b : {m_pBtnDownload, m_pBtnDownloadDir})
        b->setObjectName(QStringLiteral("tablebtn"));
    connect(m_pBtnDownload, &QPushButton::clicked, this, &kvCutBackupRecordWidget::downloadFile);
    connect(m_pBtnDownloadDir, &QPushButton::clicked, this, &kvCutBackupRecordWidget::selectCustomDirectory);
    // The record path is the starting folder. It must be set before InitFreeDiskSize, which
    // measures the disk of m_folder.
    m_folder = KvAppSettings::instance()->getRecordPath();
    m_pLineEditDownload->setText(m_folder);
    connect(m_pStartTime, &QDateTimeEdit::dateTimeChanged, this, &kvCutBackupRecordWidget::startChanged);
    connect(m_pEndTime, &QDateTimeEdit::dateTimeChanged, this, &kvCutBackupRecordWidget::endChanged);
    InitFreeDiskSize();
}

void kvCutBackupRecordWidget::message(int id) const
{
    kvdownloaddlg::notice(LoadStringFromID(id));
}

// Folder, shown text and free space change together; otherwise the space check would compare
// against the disk of the previous folder.
void kvCutBackupRecordWidget::setDownloadPath(const QString &path)
{
    m_folder = path;
    m_pLineEditDownload->setText(path);
    InitFreeDiskSize();
}

// The bound is applied first, then the order. With an end of 10:00:00, a start edited to 10:05:00
// becomes 09:59:59. The values carry a date, so one second less at midnight moves to the previous
// day instead of wrapping.
void kvCutBackupRecordWidget::startChanged(const QDateTime &changed)
{
    QDateTime t = changed;
    if (m_lower.isValid() && t < m_lower)
        t = m_lower;
    if (!(t < m_pEndTime->dateTime()))
        t = m_pEndTime->dateTime().addSecs(-1);
    if (t != changed) {
        // Writing the corrected value would emit dateTimeChanged and enter this slot again. With
        // the signal blocked, changeTime runs once per edit.
        const QSignalBlocker block(m_pStartTime);
        m_pStartTime->setDateTime(t);
    }
    changeTime();
}

// Mirrors startChanged: with a start of 10:00:00, an end edited to 09:00:00 becomes 10:00:01.
void kvCutBackupRecordWidget::endChanged(const QDateTime &changed)
{
    QDateTime t = changed;
    if (m_upper.isValid() && m_upper < t)
        t = m_upper;
    if (!(m_pStartTime->dateTime() < t))
        t = m_pStartTime->dateTime().addSecs(1);
    if (t != changed) {
        const QSignalBlocker block(m_pEndTime);
        m_pEndTime->setDateTime(t);
    }
    changeTime();
}

// The labels follow each edit, but the count over all files is held back. The first edit starts
// the timer, and edits made while it runs neither restart it nor add another. Edits at 0, 500 and
// 1900 ms give one recount at about 2000 ms, which sees the last values because it reads the edits
// when it fires.
void kvCutBackupRecordWidget::changeTime()
{
    showtimerange();
    if (!m_recalcReady)
        return;
    m_recalcReady = false;
    // With `this` as context the call is dropped if the dialog is destroyed before the delay ends.
    QTimer::singleShot(kRecalcDelayMs, Qt::CoarseTimer, this, [this] {
        InitDownloadWnd();
        m_recalcReady = true;
    });
}

// Each label shows the range its edit may take: the start from the lower bound to the current end,
// the end from the current start to the upper bound. Editing one time therefore changes the
// other's label. An invalid bound leaves its label untouched.
void kvCutBackupRecordWidget::showtimerange()
{
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    if (m_lower.isValid())
        m_pStartLab->setText(QStringLiteral("%1~%2").arg(KvDateTime::toString(m_lower, format),
                                                          KvDateTime::toString(m_pEndTime->dateTime(), format)));
    if (m_upper.isValid())
        m_pEndLab->setText(QStringLiteral("%1~%2").arg(KvDateTime::toString(m_pStartTime->dateTime(), format),
                                                        KvDateTime::toString(m_upper, format)));
}

// Recounts all channels for the span now in the edits and returns the total in MiB, which is also
// kept for the space check. Channels with 1048576 and 524288 bytes add up to 1.5.
double kvCutBackupRecordWidget::InitDownloadWnd()
{
    m_selectSize = 0.0;
    for (_KvDownloadInfo &entry : m_channels) {
        // Read afresh for each channel, because selectFileShare narrows both to what that channel
        // has recorded. Shared variables would cut the span of the next channel.
        QDateTime s = m_pStartTime->dateTime();
        QDateTime e = m_pEndTime->dateTime();
        QVector<kvbackup::RecordSpan> spans;
        for (const _FileDownLoad_info_t &f : qAsConst(entry.files))
            spans.push_back({f.begin, f.end, f.size});
        const quint64 bytes = kvbackup::selectFileShare(spans, s, e);
        entry.size = bytes;
        // An entry with no file in the span keeps the edited times and gets size 0. Otherwise
        // begin is the first recorded moment, and the target file's path is built from it.
        entry.begin = s;
        entry.end = e;
        m_selectSize += double(bytes) / kvbackup::kBytesPerMiB;
    }
    InitSize(m_selectSize);
    return m_selectSize;
}

// 1000 MiB shows as "1000.00M" and 1500 as "1.46G".
void kvCutBackupRecordWidget::InitSize(double mib)
{
    showtimerange();
    m_pLabSelectSize->setText(kvbackup::selectSizeText(mib, kvbackup::kCutDialogGiBAbove));
}

void kvCutBackupRecordWidget::InitFreeDiskSize()
{
    m_freeSize = kvdownloaddlg::showFreeSpace(m_folder, m_pLabFree, m_pLabFreeSize);
}

bool kvCutBackupRecordWidget::IsDiskSizeSufficient() const { return kvbackup::diskSufficient(m_freeSize, m_selectSize); }

// m_format is settled only in downloadFile, so the answer reflects the operator's choice only once
// the dialog was accepted.
bool kvCutBackupRecordWidget::isNeedEncry() const { return kvplaybackbackup::formatNeedsPassword(m_format); }

void kvCutBackupRecordWidget::selectCustomDirectory()
{
    // The choice goes into a copy, so a cancelled dialog or an unsuitable folder leaves m_folder
    // as it is.
    QString folder = m_folder;
    if (kvdownloaddlg::chooseFolder(folder) && kvdownloaddlg::downloadFolderFits(folder, entryChannels()))
        setDownloadPath(folder);
}

QList<kvChannelData *> kvCutBackupRecordWidget::entryChannels() const
{
    QList<kvChannelData *> out;
    for (const _KvDownloadInfo &entry : m_channels)
        out.append(entry.channel);
    return out;
}

// Each failed check returns with the dialog still open and nothing published, so the operator can
// correct the input and try again.
void kvCutBackupRecordWidget::downloadFile()
{
    if (!kv::isFolderThere(m_folder))
        return message(kCbMsgNoFolder);
    if (!kvdownloaddlg::downloadFolderFits(m_folder, entryChannels()))
        return;
    // Counted again here because a delayed recount may still be pending after a recent edit. This
    // also refreshes the entries and the total that the space check below relies on.
    if (InitDownloadWnd() <= 0.0)
        return message(kCbMsgNothing);
    if (!IsDiskSizeSufficient())
        return message(kCbMsgNoSpace);
    // Published only once all checks have passed, and before the signal, since getFileDownInfo
    // needs the folder and the format when it builds the paths.
    Model_ServiceLocator::setPlaybackVideoPath(m_folder);
    m_format = kvdownloaddlg::checkedFormat(m_RFradio, m_AVIradio, m_Mp4radio, m_Exeradio, m_format);
    emit doneRequest(ResultAccepted, nullptr);
}

// Meant to be called once after acceptance, as it clears the published folder at the end. The
// entries carry the spans and sizes of the last recount.
QMap<QString, _KvDownloadInfo> kvCutBackupRecordWidget::getFileDownInfo()
{
    const QString suffix = FileSearch::getsuffix(m_format, false);
    QMap<QString, _KvDownloadInfo> out;
    for (const _KvDownloadInfo &entry : qAsConst(m_channels)) {
        const QString path = FileSearch::getRecordPathName(entry.begin, entry.channel, FileSearch::DownloadRecord,
                                                           entry.streamType, false) +
                             suffix;
        // Two entries can yield the same path, and a plain insert would then replace the first.
        // The paths already in the map count as taken, so a second "a.mp4" becomes "a(1).mp4".
        out.insert(kvbackup::freeTargetPath(path, [&out](const QString &p) { return out.contains(p); }), entry);
    }
    // The paths are built: later downloads must not land in this folder.
    Model_ServiceLocator::setPlaybackVideoPath(QString());
    return out;
}
