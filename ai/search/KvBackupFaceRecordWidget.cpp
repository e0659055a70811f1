#include "KvBackupFaceRecordWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvChannelRightCheck.h"
#include "KvComboBox.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvFolderAccess.h"
#include "KvRecordExportForm.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"
#include "kvTreeModel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUuid>

namespace {

constexpr int kTextFolder = 1084;
constexpr int kTextTips = 3295;
constexpr int kTextOk = 715;
constexpr int kTextCancel = 28;
constexpr int kTextNoFolder = 2416;
constexpr int kTextFolderGone = 1058;
constexpr int kTextNoRight = 2426;
constexpr int kTextNothing = 151;
constexpr int kTextLoggedOut = 1720;
constexpr int kTextPathsTooLong = 4646;
// A file name's unique part: QUuid::Id128, 32 hexadecimal digits.
const QString kUuidPlaceholder(32, QLatin1Char('0'));
constexpr int kNoticeMs = 3000;
constexpr int kChannelKind = 2;
constexpr int kBackupMediaProtocol = 2;
constexpr quint32 kAllRecordTypes = 0xFFFFFFFFu;
constexpr int kBackupFormWidth = 482;
constexpr int kBackupFormHeight = 259;
constexpr int kBackupFormMinWidth = 450;

KvBackupFaceRecordWidget::HandOff &handOff()
{
    static KvBackupFaceRecordWidget::HandOff fn;
    return fn;
}

quint32 eventSeconds(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().toUInt();
    return v.isDouble() ? quint32(qint64(v.toDouble())) : 0u;
}

} // namespace

void KvBackupFaceRecordWidget::setPlaybackHandOff(HandOff fn) { handOff() = std::move(fn); }

const KvBackupFaceRecordWidget::HandOff &KvBackupFaceRecordWidget::playbackHandOff() { return handOff(); }

KvBackupFaceRecordWidget::KvBackupFaceRecordWidget(QList<QJsonObject> events, DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent), m_device(device), m_events(std::move(events))
{
    resize(kBackupFormWidth, kBackupFormHeight);
    setMinimumWidth(kBackupFormMinWidth);
    auto *grid = new QGridLayout(this);
    m_RFradio = new QRadioButton(QStringLiteral("RF"), this);
    m_MP4radio = new QRadioButton(QStringLiteral("MP4"), this);
    const kvrecordform::Rows rows = kvrecordform::addFormatAndMargins(this, grid, {m_RFradio, m_MP4radio});
    m_labelRecordType = rows.formatLabel;
    m_labPreplay = rows.beforeLabel;
    m_PreCombox = rows.before;
    m_labPostPlay = rows.afterLabel;
    m_PostCombox = rows.after;
    m_labPath = new QLabel(this);
    m_comboxfilepath = new KvFileComboBox(this);
    m_comboxfilepath->setMinimumHeight(35);
    grid->addWidget(m_labPath, 2, 0);
    grid->addWidget(m_comboxfilepath, 2, 1, 1, 3);
    m_pLabTips = new QLabel(this);
    m_pLabTips->setWordWrap(true);
    grid->addWidget(m_pLabTips, 3, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(this);
    m_btnCancel = new QPushButton(this);
    for (QPushButton *b : {m_btnOk, m_btnCancel}) {
        b->setFixedSize(75, 25);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addSpacing(20);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 4);
    Init();
    CreateConnect();
}

KvBackupFaceRecordWidget::~KvBackupFaceRecordWidget() { ClearSearchWrap(); }

void KvBackupFaceRecordWidget::Init()
{
    m_labPath->setText(LoadStringFromID(kTextFolder));
    m_pLabTips->setText(LoadStringFromID(kTextTips));
    m_btnOk->setText(LoadStringFromID(kTextOk));
    m_btnCancel->setText(LoadStringFromID(kTextCancel));
    const KvAppSettings *settings = KvAppSettings::instance();
    const QString folder = settings ? settings->getRecordPath() : QString();
    m_comboxfilepath->addItem(folder);
    m_comboxfilepath->setFileMode(QFileDialog::Directory);
    m_comboxfilepath->setFileOption(QFileDialog::ShowDirsOnly);
    m_comboxfilepath->setCurrentDir(folder);
    m_comboxfilepath->setToolTip(folder);
    const int recordType = settings ? settings->file_RecordType.value() : kFormatMp4;
    (recordType == kFormatMp4 ? m_MP4radio : m_RFradio)->setChecked(true);
    // The edition without the private format does not offer it; a check the
    // setting gave it stays, as in the download dialogs.
    if (settings && settings->hidePrivateFormatEdition)
        m_RFradio->hide();
    if (m_device)
        m_deviceName = m_device->m_name;
}

void KvBackupFaceRecordWidget::CreateConnect()
{
    connect(m_btnOk, &QPushButton::clicked, this, &KvBackupFaceRecordWidget::btnDownLoadOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &KvBackupFaceRecordWidget::ExitBackup);
    connect(m_comboxfilepath, &KvFileComboBox::currentTextChanged, this,
            &KvBackupFaceRecordWidget::doComboBoxTextChanged);
    if (m_device)
        connect(m_device, &DeviceIteminfo::DevLogout, this, &KvBackupFaceRecordWidget::DevOffLine,
                Qt::UniqueConnection);
}

void KvBackupFaceRecordWidget::notice(const QString &text) { Msg()->setMsg(text, kNoticeMs); }

void KvBackupFaceRecordWidget::finish(ResultType result)
{
    if (m_done)
        return;
    m_done = true;
    emit doneRequest(result, nullptr);
}

void KvBackupFaceRecordWidget::ExitBackup() { finish(ResultConfirmed); }

void KvBackupFaceRecordWidget::DevOffLine(qulonglong, int channel)
{
    if (channel != -1)
        return;
    notice(LoadStringFromID(kTextLoggedOut));
    finish(ResultConfirmed);
}

void KvBackupFaceRecordWidget::doComboBoxTextChanged()
{
    m_comboxfilepath->setToolTip(m_comboxfilepath->currentText());
}

void KvBackupFaceRecordWidget::eventSpan(const QJsonObject &event, int before, int after, QDateTime &begin,
                                         QDateTime &end)
{
    const qint64 s = qint64(eventSeconds(event.value(QStringLiteral("StartTime")))) - before;
    const qint64 e = qint64(eventSeconds(event.value(QStringLiteral("EndTime")))) + after;
    // The counts are the device's wall clock read as UTC: keep the reading.
    const QDateTime b = QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
    const QDateTime f = QDateTime::fromSecsSinceEpoch(e, Qt::UTC);
    begin = QDateTime(b.date(), b.time());
    end = QDateTime(f.date(), f.time());
}

void KvBackupFaceRecordWidget::btnDownLoadOk()
{
    m_finished = 0;
    const QString folder = m_comboxfilepath->currentText();
    if (folder.isEmpty()) {
        notice(LoadStringFromID(kTextNoFolder));
        return;
    }
    // Not a folder that is gone, nor the empty mount point of a disk that is
    // away, where the recordings would go onto the disk underneath.
    if (!kv::isFolderThere(folder)) {
        notice(LoadStringFromID(kTextFolderGone));
        return;
    }
    m_format = m_RFradio->isChecked() ? kFormatPrivate : kFormatMp4;
    m_before = m_PreCombox->currentData().toInt();
    m_after = m_PostCombox->currentData().toInt();
    // The download's own limit, said before anything is asked: a longer path
    // is refused by the download's start.
    if (!savePathsFit(folder, m_format == kFormatPrivate, m_before, m_after)) {
        notice(LoadStringFromID(kTextPathsTooLong).arg(devBase::kDownloadPathBytes));
        return;
    }
    m_folder = folder;
    for (QWidget *w : std::initializer_list<QWidget *>{m_btnOk, m_comboxfilepath, m_RFradio, m_MP4radio,
                                                       m_PreCombox, m_PostCombox})
        w->setEnabled(false);
    m_channels.clear();
    m_channelFiles.clear();
    m_eventEntries.clear();
    bool rightsNotice = false;
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    for (const QJsonObject &event : m_events) {
        const qint32 channel = event.value(QStringLiteral("Chn")).toInt();
        if (tree && m_device) {
            QList<kvChannelData *> nodes;
            tree->getChsForDev(m_device->deviceId(), nodes, channel, kChannelKind);
            if (!nodes.isEmpty() && Model_ServiceLocator::getCurUserRight()
                && (!kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, nodes.first())
                    || !kvChannelAllowed(KvCurUserRight::ChannelRight::Download, nodes.first()))) {
                notice(LoadStringFromID(kTextNoRight).arg(nodes.first()->itemName()));
                rightsNotice = true;
                continue;
            }
        }
        _KvFaceRecordTimeInfo entry;
        entry.channel = channel;
        entry.name = event.value(QStringLiteral("StrChn")).toString();
        eventSpan(event, m_before, m_after, entry.begin, entry.end);
        m_eventEntries.append(entry);
        auto known = m_channels.find(channel);
        if (known != m_channels.end()) {
            entry.begin = std::min(entry.begin, known->begin);
            entry.end = std::max(entry.end, known->end);
        }
        m_channels.insert(channel, entry);
    }
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (SearchRecday(it.value()))
            ++it;
        else
            it = m_channels.erase(it);
    }
    if (m_channels.isEmpty()) {
        if (!rightsNotice)
            notice(LoadStringFromID(kTextNothing));
        finish(ResultConfirmed);
    }
}

bool KvBackupFaceRecordWidget::savePathsFit(const QString &folder, bool privateFormat, int before, int after) const
{
    // The names' times and unique parts have fixed lengths: the event's own
    // span stands for the recordings' spans.
    for (const QJsonObject &event : m_events) {
        QDateTime begin;
        QDateTime end;
        eventSpan(event, before, after, begin, end);
        const QString path = kvfacebackup::getSavePath(folder, event.value(QStringLiteral("StrChn")).toString(),
                                                       m_deviceName, begin, end, privateFormat, kUuidPlaceholder);
        if (!path.isEmpty() && !devBase::downloadPathFits(path))
            return false;
    }
    return true;
}

bool KvBackupFaceRecordWidget::SearchRecday(const _KvFaceRecordTimeInfo &entry)
{
    if (!m_device || !m_device->m_conn)
        return false;
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool sub = settings && settings->isTolva && m_device->m_aiPlaybackStreamType != 0;
    m_subStream = sub ? 1 : 0;
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    QJsonObject request = kvpb::dayRecordRequest(quint64(entry.channel), double(kAllRecordTypes),
                                                 sub ? QStringLiteral("sub stream") : QStringLiteral("main stream"),
                                                 KvDateTime::toString(entry.begin, format), KvDateTime::toString(entry.end, format),
                                                 QJsonArray{double(kAllRecordTypes)});
    if (m_device->m_realProtocol != kBackupMediaProtocol) {
        request.insert(QStringLiteral("fusion type"), 1);
        request.insert(QStringLiteral("record type arr"), QJsonArray{QStringLiteral("all")});
    }
    if (m_device->m_paramWrap && m_device->m_paramWrap->isNewRecordSearch())
        request.insert(QStringLiteral("detail info"), true);
    auto *search = new Search;
    search->channel = entry.channel;
    search->deviceId = m_device->deviceId();
    void *handle = kvpb::startRecordSearch(m_device->m_conn, true, request, this, search);
    if (!handle) {
        delete search;
        return false;
    }
    m_searches.insert(search, handle);
    return true;
}

void KvBackupFaceRecordWidget::customEvent(QEvent *event)
{
    if (int(event->type()) != kvevent::RecordSearchByDay || m_done)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    _KvTimeDetailRSp detail;
    switch (kvfacebackup::parseDayDetail(QByteArray(e->data ? e->data : ""), detail)) {
    case kvfacebackup::DayPayload::EndOfSearch:
        if (++m_finished == m_searches.size())
            DownLoadSelectFaceRecord();
        return;
    case kvfacebackup::DayPayload::NoAuthority:
    case kvfacebackup::DayPayload::Malformed:
        return;
    case kvfacebackup::DayPayload::File:
        break;
    }
    auto *search = static_cast<Search *>(e->user);
    if (!m_searches.contains(search) || !m_channels.contains(search->channel))
        return;
    m_channelFiles[search->channel].append(detail);
}

void KvBackupFaceRecordWidget::DownLoadSelectFaceRecord()
{
    ClearSearchWrap();
    QList<_KvFaceRecordTimeInfo> planned;
    for (_KvFaceRecordTimeInfo entry : m_eventEntries) {
        const QList<_KvTimeDetailRSp> files = m_channelFiles.value(entry.channel);
        if (!m_channels.contains(entry.channel) || files.isEmpty())
            continue;
        const quint64 size = kvfacebackup::getSelectFileSize(files, entry.begin, entry.end);
        if (size == 0)
            continue;
        const _KvTimeDetailRSp &first = files.first();
        entry.index = first.index;
        entry.unionFlag = first.unionFlag;
        // The session layer's key of the file: carried, never dereferenced.
        entry.rsp = first.fileKey;
        entry.streamType = m_subStream;
        entry.size = size;
        entry.recordType = qint32(kAllRecordTypes);
        entry.newType = QJsonArray{-1};
        entry.targetPath = kvfacebackup::getSavePath(
            m_folder, entry.name, m_deviceName, entry.begin, entry.end, m_format == kFormatPrivate,
            QUuid::createUuid().toString(QUuid::Id128));
        if (entry.targetPath.isEmpty())
            continue;
        planned.append(entry);
    }
    if (planned.isEmpty()) {
        notice(LoadStringFromID(kTextNothing));
        finish(ResultConfirmed);
        return;
    }
    if (handOff())
        handOff()(m_device, planned, m_format == kFormatPrivate);
    finish(ResultAccepted);
}

void KvBackupFaceRecordWidget::ClearSearchWrap()
{
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
        if (m_device && m_device->m_conn && it.value())
            m_device->m_conn->stopRecordSearch(it.value());
        delete it.key();
    }
    m_searches.clear();
}
