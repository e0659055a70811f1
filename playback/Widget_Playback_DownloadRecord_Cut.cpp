#include "Widget_Playback_DownloadRecord_Cut.h"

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

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace kvplaybackbackup;

namespace {

constexpr int kMsgNothingRecorded = 623;
constexpr int kMsgNoFolder = 1058;
constexpr int kMsgNoSpace = 1059;
constexpr int kMsgNoEntry = 1070;
constexpr int kTextStart = 753;
constexpr int kTextEnd = 755;
constexpr int kTextSelect = 771;
constexpr int kTextFree = 899;
constexpr int kTextFolder = 2687;
constexpr int kTextDownload = 715;
constexpr int kTextStop = 266;
const char *const kTimeFormat = "hh:mm:ss";

QLabel *label(const char *name, const QString &text, QSize minimum, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(minimum);
    return l;
}

QPushButton *tableButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setProperty("formName", QLatin1String(name));
    b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return b;
}

} // namespace

Widget_Playback_DownloadRecord_Cut::Widget_Playback_DownloadRecord_Cut(QTime startLimit, QTime endLimit,
                                                                       QWidget *parent)
    : Widget_DialogBase(parent), m_startLimit(startLimit), m_endLimit(endLimit)
{
    setObjectName(QStringLiteral("Widget_Playback_DownloadRecord_Cut"));
    resize(450, 400);
    setMinimumSize(450, 220);

    auto *grid = new QGridLayout(this);
    auto *times = new QGridLayout;
    m_pLabStart = label("m_pLabStart", QString(), QSize(100, 23), this);
    m_pLabEnd = label("m_pLabEnd", QString(), QSize(100, 0), this);
    m_pStartTime = new QTimeEdit(this);
    m_pStartTime->setObjectName(QStringLiteral("m_pStartTime"));
    m_pEndTime = new QTimeEdit(this);
    m_pEndTime->setObjectName(QStringLiteral("m_pEndTime"));
    m_pStartLab = label("m_pStartLab", QString(), QSize(), this);
    m_pEndLab = label("m_pEndLab", QString(), QSize(), this);
    times->addWidget(m_pLabStart, 0, 0);
    times->addWidget(m_pLabEnd, 0, 1);
    times->addWidget(m_pStartTime, 1, 0);
    times->addWidget(m_pEndTime, 1, 1);
    times->addWidget(m_pStartLab, 2, 0);
    times->addWidget(m_pEndLab, 2, 1);
    grid->addLayout(times, 0, 0);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
    m_entries = new QVBoxLayout(contents);
    m_entries->setObjectName(QStringLiteral("verticalLayout_4"));
    scroll->setWidget(contents);
    m_scrollArea = scroll;
    grid->addWidget(scroll, 1, 0);

    auto *formats = new QHBoxLayout;
    m_privateRadio = new QRadioButton(QStringLiteral("KV"), this);
    m_AVIradio = new QRadioButton(QStringLiteral("AVI"), this);
    m_AVIradio->setObjectName(QStringLiteral("m_AVIradio"));
    m_Mp4radio = new QRadioButton(QStringLiteral("MP4"), this);
    m_Mp4radio->setObjectName(QStringLiteral("m_Mp4radio"));
    m_Exeradio = new QRadioButton(QStringLiteral("exe"), this);
    m_Exeradio->setObjectName(QStringLiteral("m_Exeradio"));
    for (QRadioButton *r : {m_privateRadio, m_AVIradio, m_Mp4radio, m_Exeradio})
        formats->addWidget(r);
    grid->addLayout(formats, 2, 0);
    grid->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    auto *bottom = new QGridLayout;
    auto *sizes = new QGridLayout;
    m_pLabSelect = label("m_pLabSelect", QString(), QSize(100, 23), this);
    m_pLabSelectSize = label("m_pLabSelectSize", QStringLiteral("0M"), QSize(75, 23), this);
    m_pLabFree = label("m_pLabFree", QString(), QSize(100, 23), this);
    m_pLabFreeSize = label("m_pLabFreeSize", QStringLiteral("0M"), QSize(75, 23), this);
    sizes->addWidget(m_pLabSelect, 0, 0);
    sizes->addWidget(m_pLabSelectSize, 0, 1);
    sizes->addWidget(m_pLabFree, 1, 0);
    sizes->addWidget(m_pLabFreeSize, 1, 1);
    sizes->addItem(new QSpacerItem(138, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    bottom->addLayout(sizes, 0, 0);
    auto *folder = new QHBoxLayout;
    m_pLabDownload = label("m_pLabDownload", QString(), QSize(75, 23), this);
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setObjectName(QStringLiteral("m_pLineEditDownload"));
    m_pLineEditDownload->setMinimumSize(125, 23);
    // Only the folder button sets the folder: a typed one would be shown
    // while the cuts went to the one chosen before.
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = tableButton("m_pBtnDownloadDir", QStringLiteral("..."), this);
    m_pBtnDownloadDir->setFixedSize(50, 25);
    folder->addWidget(m_pLabDownload);
    folder->addWidget(m_pLineEditDownload);
    folder->addWidget(m_pBtnDownloadDir);
    bottom->addLayout(folder, 1, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(108, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnDownload = tableButton("m_pBtnDownload", QString(), this);
    m_pBtnStop = tableButton("m_pBtnStop", QString(), this);
    for (QPushButton *b : {m_pBtnDownload, m_pBtnStop}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons, 2, 0);
    grid->addLayout(bottom, 4, 0);

    InitWindows();
}

Widget_Playback_DownloadRecord_Cut::~Widget_Playback_DownloadRecord_Cut()
{
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void Widget_Playback_DownloadRecord_Cut::InitWindows()
{
    m_scrollArea->hide();
    m_pBtnStop->hide();
    m_pStartTime->setDisplayFormat(QLatin1String(kTimeFormat));
    m_pEndTime->setDisplayFormat(QLatin1String(kTimeFormat));
    m_AVIradio->hide();
    m_Exeradio->hide();

    kvdownloaddlg::checkFormatFromSetting(m_privateRadio, m_Mp4radio);

    m_pLabStart->setText(LoadStringFromID(kTextStart));
    m_pLabEnd->setText(LoadStringFromID(kTextEnd));
    m_pLabSelect->setText(LoadStringFromID(kTextSelect));
    m_pLabFree->setText(LoadStringFromID(kTextFree));
    m_pLabDownload->setText(LoadStringFromID(kTextFolder));
    m_pBtnDownload->setText(LoadStringFromID(kTextDownload));
    m_pBtnStop->setText(LoadStringFromID(kTextStop));
    m_mapCutInfo.clear();
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);

    connect(m_pBtnDownload, &QPushButton::clicked, this, &Widget_Playback_DownloadRecord_Cut::downloadFile);
    connect(m_pBtnDownloadDir, &QPushButton::clicked, this, &Widget_Playback_DownloadRecord_Cut::selectCustomDirectory);

    m_strDownloadPath = KvAppSettings::instance()->getRecordPath();
    m_pLineEditDownload->setText(m_strDownloadPath);

    connect(m_pStartTime, &QTimeEdit::userTimeChanged, this, &Widget_Playback_DownloadRecord_Cut::startTimeChanged);
    connect(m_pEndTime, &QTimeEdit::userTimeChanged, this, &Widget_Playback_DownloadRecord_Cut::endTimeChanged);
    InitFreeDiskSize();
}

bool Widget_Playback_DownloadRecord_Cut::isNeedEncry() const { return formatNeedsPassword(m_nFileType); }

void Widget_Playback_DownloadRecord_Cut::message(int id) const
{
    kvdownloaddlg::notice(LoadStringFromID(id));
}

void Widget_Playback_DownloadRecord_Cut::setDownloadPath(const QString &path)
{
    m_strDownloadPath = path;
    m_pLineEditDownload->setText(path);
    InitFreeDiskSize();
}

void Widget_Playback_DownloadRecord_Cut::SetCutInfo(KvDownload_Cut &cut, int index)
{
    auto *box = new QGroupBox(QStringLiteral("Windows %1").arg(cut.window + 1));
    box->setCheckable(true);
    box->setChecked(true);
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    row->addWidget(new QProgressBar(box));
    auto *path = tableButton("path", QStringLiteral("..."), box);
    path->setEnabled(false);
    row->addWidget(path);
    column->addLayout(row);
    auto *note = new QLabel(box);
    note->setStyleSheet(QStringLiteral("color:#ff0000"));
    note->hide();
    column->addWidget(note);
    connect(box, &QGroupBox::clicked, this, [this] { InitDownloadWnd(true); }, Qt::UniqueConnection);
    m_entries->addWidget(box);
    delete m_mapWndBox.value(index);
    m_mapWndBox.insert(index, box);
    m_mapCutInfo.insert(index, cut);
}

quint64 Widget_Playback_DownloadRecord_Cut::getSelectFileSize(const QList<KvBackupRecordFile> *files, QDateTime &begin,
                                                              QDateTime &end)
{
    if (!files)
        return 0;
    return kvbackup::selectFileShare(spansOf(*files), begin, end);
}

double Widget_Playback_DownloadRecord_Cut::InitDownloadWnd(bool binit)
{
    m_dSelectSize = 0.0;
    if (m_mapCutInfo.isEmpty())
        return 0.0;
    for (auto it = m_mapCutInfo.begin(); it != m_mapCutInfo.end(); ++it) {
        QGroupBox *box = m_mapWndBox.value(it.key());
        if (!box || !box->isChecked())
            continue;
        KvDownload_Cut &cut = it.value();
        QDateTime begin = toDateTime(cut.begin);
        QDateTime end = toDateTime(cut.end);
        if (!binit) {
            begin = QDateTime(begin.date(), m_pStartTime->time());
            end = QDateTime(end.date(), m_pEndTime->time());
        }
        const quint64 bytes = getSelectFileSize(&cut.files, begin, end);
        cut.begin = fromDateTime(begin);
        cut.end = fromDateTime(end);
        cut.size = bytes;
        m_dSelectSize += double(bytes) / kvbackup::kBytesPerMiB;
    }
    InitDownloadTimeAndSize(m_mapCutInfo.last(), m_dSelectSize, binit);
    return m_dSelectSize;
}

void Widget_Playback_DownloadRecord_Cut::InitDownloadTimeAndSize(const KvDownload_Cut &cut, double totalMiB, bool binit)
{
    if (binit) {
        const QSignalBlocker blockStart(m_pStartTime);
        const QSignalBlocker blockEnd(m_pEndTime);
        m_pStartTime->setTime(toDateTime(cut.begin).time());
        m_pEndTime->setTime(toDateTime(cut.end).time());
    }
    showtimerange();
    m_pLabSelectSize->setText(kvbackup::selectSizeText(totalMiB, kvbackup::kCutDialogGiBAbove));
}

void Widget_Playback_DownloadRecord_Cut::showtimerange()
{
    const QString format = QLatin1String(kTimeFormat);
    if (m_startLimit.isValid())
        m_pStartLab->setText(QStringLiteral("%1~%2").arg(KvTime::toString(m_startLimit, format),
                                                          KvTime::toString(m_pEndTime->time(), format)));
    if (m_endLimit.isValid())
        m_pEndLab->setText(QStringLiteral("%1~%2").arg(KvTime::toString(m_pStartTime->time(), format),
                                                        KvTime::toString(m_endLimit, format)));
}

void Widget_Playback_DownloadRecord_Cut::startTimeChanged(const QTime &t)
{
    const kvbackup::EditPair p = kvbackup::orderAfterStartEdit(t, m_startLimit, m_pEndTime->time());
    if (p.start != t) {
        const QSignalBlocker block(m_pStartTime);
        m_pStartTime->setTime(p.start);
    }
    if (p.end != m_pEndTime->time()) {
        const QSignalBlocker block(m_pEndTime);
        m_pEndTime->setTime(p.end);
    }
    showtimerange();
    scheduleRecalc();
}

void Widget_Playback_DownloadRecord_Cut::endTimeChanged(const QTime &t)
{
    const kvbackup::EditPair p = kvbackup::orderAfterEndEdit(t, m_endLimit, m_pStartTime->time());
    if (p.end != t) {
        const QSignalBlocker block(m_pEndTime);
        m_pEndTime->setTime(p.end);
    }
    if (p.start != m_pStartTime->time()) {
        const QSignalBlocker block(m_pStartTime);
        m_pStartTime->setTime(p.start);
    }
    showtimerange();
    scheduleRecalc();
}

void Widget_Playback_DownloadRecord_Cut::scheduleRecalc()
{
    if (!m_bRecalcReady)
        return;
    m_bRecalcReady = false;
    QTimer::singleShot(kRecalcDelayMs, Qt::CoarseTimer, this, [this] {
        InitDownloadWnd(false);
        m_bRecalcReady = true;
    });
}

void Widget_Playback_DownloadRecord_Cut::InitFreeDiskSize()
{
    m_nDiskFreeSize = kvdownloaddlg::showFreeSpace(m_strDownloadPath, m_pLabFree, m_pLabFreeSize);
}

void Widget_Playback_DownloadRecord_Cut::selectCustomDirectory()
{
    QString folder = m_strDownloadPath;
    if (kvdownloaddlg::chooseFolder(folder) && kvdownloaddlg::downloadFolderFits(folder, cutChannels()))
        setDownloadPath(folder);
}

QList<kvChannelData *> Widget_Playback_DownloadRecord_Cut::cutChannels() const
{
    QList<kvChannelData *> out;
    for (const KvDownload_Cut &cut : m_mapCutInfo)
        out.append(cut.channel);
    return out;
}

void Widget_Playback_DownloadRecord_Cut::downloadFile()
{
    int checked = 0;
    for (QGroupBox *box : qAsConst(m_mapWndBox))
        if (box->isChecked() && !box->isHidden())
            ++checked;
    if (checked == 0)
        return message(kMsgNoEntry);
    if (!kv::isFolderThere(m_strDownloadPath))
        return message(kMsgNoFolder);
    if (!kvdownloaddlg::downloadFolderFits(m_strDownloadPath, cutChannels()))
        return;
    if (InitDownloadWnd(false) <= 0.0)
        return message(kMsgNothingRecorded);
    if (!kvbackup::diskSufficient(m_nDiskFreeSize, m_dSelectSize))
        return message(kMsgNoSpace);

    // The names are built inside the chosen folder; the folder is given
    // back once they are, so later downloads do not land here.
    Model_ServiceLocator::setPlaybackVideoPath(m_strDownloadPath);
    m_nFileType = kvdownloaddlg::checkedFormat(m_privateRadio, m_AVIradio, m_Mp4radio, m_Exeradio, m_nFileType);
    const QString suffix = FileSearch::getsuffix(m_nFileType, false);
    m_mapDownloadFile.clear();
    for (auto it = m_mapCutInfo.cbegin(); it != m_mapCutInfo.cend(); ++it) {
        QGroupBox *box = m_mapWndBox.value(it.key());
        if (!box || !box->isChecked() || box->isHidden())
            continue;
        const QString path = FileSearch::getRecordPathName(toDateTime(it->begin), it->channel,
                                                           FileSearch::DownloadRecord, it->streamType, false) +
                             suffix;
        // Two cuts of one name both download: the later takes a free name.
        const QString target = kvbackup::freeTargetPath(
            path, [this](const QString &p) { return m_mapDownloadFile.contains(p); });
        m_mapDownloadFile.insert(target, it.value());
    }
    Model_ServiceLocator::setPlaybackVideoPath(QString());
    emit doneRequest(ResultAccepted, nullptr);
}
