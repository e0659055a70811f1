#include "KvEventDownloadWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvComboBox.h"
#include "KvCustomEvent.h"
#include "KvCutRecordings.h"
#include "KvFolderAccess.h"
#include "KvLocalOpenRecordTable.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvBackupCalc.h"
#include "kvChannelData.h"
#include "kvDownloadDialogs.h"
#include "kvPlaybackBackup.h"
#include "kvinputpsdwidget.h"
#include "repairRecFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <map>

namespace {

constexpr int kEvFinished = 3;
constexpr int kEvStorageFailure = 10;
constexpr int kEvMsgNoFolderText = 2416;
constexpr int kEvMsgNoRecords = 905;
constexpr int kEvMsgMissingFolder = 1058;
constexpr int kEvMsgOffline = 1720;
constexpr int kEvMsgRefused = 990;
// The device refused the download with an answer the client does not know:
// it is asked again every second while the dialog waits (told once).
constexpr int kEvMsgRefusedAskedAgain = 4642;
constexpr int kEvCounterText = 2581;
// The label of the download folder chooser.
constexpr int kEvFolderText = 1084;
constexpr double kEvGiBAbove = 900.0;
// Union flags whose records carry the device's detail block.
bool carriesDetail(int unionFlag) { return unionFlag >= 1 && unionFlag <= 3; }

// Failure kinds by remote status, and the message of each kind.
struct Failure {
    const char *status;
    int kind;
};
const Failure kFailures[] = {{"not enough bandwidth", 4}, {"device playback", 5}, {"hdd format", 6},
                             {"modify hdd", 6},           {"no file", 7},         {"no authority", 8},
                             {"unknown error", 9},        {"storage record file err", 10},
                             {"open stream failed", 11}};
// 11: the stream from the device did not open (no file was made).
const QMap<int, int> kFailureText{{4, 2938}, {5, 2600}, {6, 102}, {7, 2601}, {8, 2602},
                                  {9, 291},  {10, 2603}, {11, 4510}};

// The conversions a callback may still reach: a token per conversion,
// looked up under the mutex, so a callback for a dialog that is gone is
// dropped instead of posting to freed memory, and a late report of an
// earlier file never counts for the next one.
QMutex g_dialogsMutex;
std::map<void *, QPointer<KvEventDownloadWidget>> g_dialogs;
quintptr g_lastToken = 0;

void *newToken(KvEventDownloadWidget *dialog)
{
    QMutexLocker lock(&g_dialogsMutex);
    void *token = reinterpret_cast<void *>(++g_lastToken);
    g_dialogs[token] = dialog;
    return token;
}

void dropToken(void *token)
{
    QMutexLocker lock(&g_dialogsMutex);
    g_dialogs.erase(token);
}

// The record's start; invalid when its date or its time does not read (a
// valid date alone would otherwise give midnight, and a wrong file).
QDateTime startOf(const recordInfo &r)
{
    const QDate date = QDate::fromString(r.dateText, QStringLiteral("dd/MM/yyyy"));
    const QTime time = QTime::fromString(r.startTimeText, QStringLiteral("hh:mm:ss"));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// The record's end: its end time on its day, the next day when it passed midnight.
QDateTime endOf(const recordInfo &r, const QDateTime &start)
{
    const QTime time = QTime::fromString(r.endTimeText, QStringLiteral("hh:mm:ss"));
    if (!start.isValid() || !time.isValid())
        return QDateTime();
    QDateTime end(start.date(), time);
    return end < start ? end.addDays(1) : end;
}

} // namespace

KvEventDownloadWidget::KvEventDownloadWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvEventDownloadWidget"));
    resize(450, 224);
    setMinimumWidth(450);
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    auto *formats = new QHBoxLayout;
    formats->setSpacing(12);
    m_labelRecordType = new QLabel(this);
    m_RFradio = new QRadioButton(QStringLiteral("RF"), this);
    m_AVIradio = new QRadioButton(QStringLiteral("AVI"), this);
    m_MP4radio = new QRadioButton(QStringLiteral("MP4"), this);
    m_Exeradio = new QRadioButton(QStringLiteral("exe"), this);
    formats->addWidget(m_labelRecordType);
    for (QRadioButton *r : {m_RFradio, m_AVIradio, m_MP4radio, m_Exeradio})
        formats->addWidget(r);
    formats->addStretch(1);
    grid->addLayout(formats, 0, 0, 1, 2);
    m_labSize = new QLabel(this);
    m_labRecSize = new QLabel(this);
    grid->addWidget(m_labSize, 1, 0);
    grid->addWidget(m_labRecSize, 1, 1);
    m_labPath = new QLabel(this);
    m_comboxfilepath = new KvFileComboBox(this);
    m_comboxfilepath->setMinimumHeight(35);
    grid->addWidget(m_labPath, 2, 0);
    grid->addWidget(m_comboxfilepath, 2, 1);
    m_labVideoTitle = new QLabel(this);
    grid->addWidget(m_labVideoTitle, 3, 0, 1, 2);
    m_progress = new QProgressBar(this);
    grid->addWidget(m_progress, 4, 0, 1, 2);
    auto *ok = new QHBoxLayout;
    ok->addStretch(1);
    m_btnOk_2 = new QPushButton(this);
    m_btnOk_2->setFixedSize(75, 25);
    ok->addWidget(m_btnOk_2);
    grid->addLayout(ok, 5, 0, 1, 2);
    Init();
    CreateConnect();
}

void KvEventDownloadWidget::CreateConnect()
{
    // Unique: a second call must not make OK run twice.
    connect(m_comboxfilepath, &KvFileComboBox::currentTextChanged, this, &KvEventDownloadWidget::doComboBoxTextChanged,
            Qt::UniqueConnection);
    connect(m_btnOk_2, &QPushButton::clicked, this, &KvEventDownloadWidget::btnDownLoadOk, Qt::UniqueConnection);
}

KvEventDownloadWidget::~KvEventDownloadWidget()
{
    dropToken(m_convertToken);
    if (m_bRemoteRecord)
        stopDownload();
    else if (m_transferring)
        KvLocalOpenRecordTable::remove(m_currentFile); // nobody tracks the copy from here on
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void KvEventDownloadWidget::Init()
{
    m_AVIradio->hide();
    m_Exeradio->hide();
    // The edition without the private format does not offer it here either.
    if (KvAppSettings::instance()->hidePrivateFormatEdition)
        m_RFradio->hide();
    m_labelRecordType->setText(LoadStringFromID(2686));
    m_labSize->setText(LoadStringFromID(2685));
    m_btnOk_2->setText(LoadStringFromID(73));
    m_btnOk_2->setObjectName(QStringLiteral("tablebtn"));
    m_labPath->setText(LoadStringFromID(kEvFolderText));
    switch (KvAppSettings::instance()->file_RecordType.value()) {
    case 0:
    case 3: m_RFradio->setChecked(true); break;
    case 1: m_AVIradio->setChecked(true); break;
    case 2: m_MP4radio->setChecked(true); break;
    default: break;
    }
    const QString folder = KvAppSettings::instance()->getRecordPath();
    m_comboxfilepath->addItem(folder);
    m_comboxfilepath->setFileMode(QFileDialog::Directory);
    m_comboxfilepath->setFileOption(QFileDialog::ShowDirsOnly);
    m_comboxfilepath->setCurrentDir(folder);
    m_progress->setValue(0);
    m_labVideoTitle->hide();
    m_progress->hide();
}

void KvEventDownloadWidget::message(const QString &text, bool success, int kind) const
{
    kvdownloaddlg::notice(text, success, kind);
}

void KvEventDownloadWidget::SetChanneInfo(const QList<kvChannelData *> &channels, const QList<recordInfo> &records)
{
    m_channels = channels;
    m_records = records;
    m_recordCount = records.size();
    RefreshTitle();
    tableItemChangedRsp();
}

void KvEventDownloadWidget::RefreshTitle()
{
    m_labVideoTitle->setText(
        QStringLiteral("%1... %2/%3").arg(LoadStringFromID(kEvCounterText)).arg(m_done).arg(m_recordCount));
}

void KvEventDownloadWidget::tableItemChangedRsp()
{
    m_totalSize = 0.0;
    for (const recordInfo &r : qAsConst(m_records))
        m_totalSize += r.sizeBytes / kvbackup::kBytesPerMiB;
    m_labRecSize->setText(m_totalSize > kEvGiBAbove ? QString::asprintf("%0.2fGB", m_totalSize / 1024.0)
                                                    : QString::asprintf("%0.2fMB", m_totalSize));
}

void KvEventDownloadWidget::doComboBoxTextChanged()
{
    // The box tells only the operator's pick: a disk mounted on that folder
    // now is away once unmounted, not a plain folder.
    kv::noteChosenFolder(m_comboxfilepath->currentText());
    m_comboxfilepath->setToolTip(m_comboxfilepath->currentText());
}

bool KvEventDownloadWidget::getEncry() const { return kvplaybackbackup::formatNeedsPassword(m_format); }

void KvEventDownloadWidget::setTargetFolder(const QString &folder)
{
    m_comboxfilepath->clear();
    m_comboxfilepath->addItem(folder);
    m_targetFolder = folder;
}

QString KvEventDownloadWidget::targetOf(const recordInfo &record, kvChannelData *channel) const
{
    const int stream = carriesDetail(record.unionFlag) ? record.fusionDetails.value(1, 0) : 0;
    return FileSearch::getRecordPathName(startOf(record), channel, FileSearch::DownloadRecord, stream, false) +
           FileSearch::getsuffix(m_format, false);
}

void KvEventDownloadWidget::btnDownLoadOk()
{
    const QString folder = m_comboxfilepath->currentText();
    if (folder.isEmpty())
        return message(LoadStringFromID(kEvMsgNoFolderText), true);
    // Not a folder that is gone, nor the empty mount point of a disk that is
    // away, where the records would go onto the disk underneath.
    if (!kv::isFolderThere(folder))
        return message(LoadStringFromID(kEvMsgMissingFolder));
    // Remote records are downloaded, whose paths have a limit; local ones are copied.
    if (m_bRemoteRecord && !kvdownloaddlg::downloadFolderFits(folder, m_channels))
        return;
    m_targetFolder = folder;
    Model_ServiceLocator::setPlaybackVideoPath(folder);
    if (m_RFradio->isChecked())
        m_format = kvplaybackbackup::kPrivateFormat;
    else if (m_MP4radio->isChecked())
        m_format = kvplaybackbackup::kMp4Format;
    else if (m_Exeradio->isChecked())
        m_format = kvplaybackbackup::kExeFormat;
    m_selectRecordMap.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        kvChannelData *channel = m_channels.value(i);
        if (!channel)
            continue;
        recordInfo copy = m_records.at(i);
        copy.targetPath = targetOf(copy, channel);
        m_selectRecordMap.insert(channel, copy);
    }
    // The paths are built: later downloads must not land in this folder.
    Model_ServiceLocator::setPlaybackVideoPath(QString());
    emit doneRequest(ResultAccepted, nullptr);
}

void KvEventDownloadWidget::downloadFile()
{
    m_done = 0;
    m_current = 0;
    m_total = m_records.size();
    if (m_total == 0)
        return message(LoadStringFromID(kEvMsgNoRecords));
    if (!kv::isFolderThere(m_targetFolder))
        return message(LoadStringFromID(kEvMsgMissingFolder));
    m_password.clear();
    if (m_RFradio->isChecked()) {
        Dialog_Base ask(new Widget_ConfirmBox(LoadStringFromID(2399)), LoadStringFromID(107), this, true, 0);
        if (kvwidgets::runDialog(&ask) == ResultConfirmed) {
            auto *input = new kvinputpsdwidget;
            input->SetInputLength(kvinputpsdwidget::kDefaultMin, kvinputpsdwidget::kDefaultMax);
            Dialog_Base dialog(input, LoadStringFromID(2401), this, true, 0);
            if (kvwidgets::runDialog(&dialog) == ResultAccepted)
                m_password = input->m_strPassword;
        }
    }
    Model_ServiceLocator::setPlaybackVideoPath(m_targetFolder);
    Download();
}

void KvEventDownloadWidget::Download()
{
    if (m_transferring || m_current >= m_records.size())
        return;
    const recordInfo record = m_records.at(m_current);
    kvChannelData *channel = m_channels.value(m_current);
    const QDateTime start = startOf(record);
    if (start.isValid() && channel) {
        DeviceIteminfo *device = channel->getDevice();
        m_session = device ? device->m_conn : nullptr;
        startDownload(record, start, channel);
    }
    ++m_current;
}

void KvEventDownloadWidget::startDownload(const recordInfo &record, const QDateTime &, kvChannelData *channel)
{
    if (!m_session)
        return message(LoadStringFromID(kEvMsgOffline));
    const QString target = targetOf(record, channel);
    m_handle = nullptr;
    if (m_bRemoteRecord) {
        QJsonObject request{{QStringLiteral("index"), record.index},
                            {QStringLiteral("channel"), double(channel->getNO())},
                            {QStringLiteral("file name"), target}};
        if (!m_password.isEmpty())
            request.insert(QStringLiteral("password"), m_password);
        const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
        _Stream_Params_ params;
        params.receiver = this;
        params.user = this;
        params.json = json.constData();
        m_handle = m_session->startDownloadByFile(params);
        if (!m_handle)
            message(LoadStringFromID(kEvMsgRefused));
    } else {
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("source file"), record.localFilePath},
                                                          {QStringLiteral("target file"), target}})
                                    .toJson(QJsonDocument::Compact);
        dropToken(m_convertToken);
        m_convertToken = newToken(this);
        m_handle = m_session->startConvertFile(json.constData(), &KvEventDownloadWidget::convertProgressCallback,
                                               m_convertToken);
    }
    m_transferring = m_handle != nullptr;
    m_refusalTold = false;
    if (m_transferring) {
        m_currentFile = target;
        m_currentFrom = startOf(record);
        m_currentTo = endOf(record, m_currentFrom);
        // A run cut off before the end leaves the file to the next start to finish.
        KvLocalRecordFileInfo file;
        file.path = target;
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, file);
    }
}

void KvEventDownloadWidget::convertProgressCallback(const char *json, void *user)
{
    if (!user)
        return;
    QMutexLocker lock(&g_dialogsMutex);
    const auto it = g_dialogs.find(user);
    if (it == g_dialogs.end() || !it->second)
        return;
    QCoreApplication::postEvent(it->second.data(), new QDevDataEvent(kvevent::FileTaskProgress, json, user));
}

void KvEventDownloadWidget::stopDownload()
{
    if (!m_session || !m_handle)
        return;
    if (m_bRemoteRecord)
        m_session->stopDownload(m_handle);
    else if (!m_convertToken)
        // A conversion that has ended (its last report dropped the token)
        // may still be closing its file: waiting for it ends once the file
        // is closed, and frees it. One still running is only forgotten.
        m_session->stopConvertFile(m_handle);
    KvLocalOpenRecordTable::remove(m_currentFile);
    kvcutrec::forgetSplits(m_currentFile);
    m_transferring = false;
    m_handle = nullptr;
}

void KvEventDownloadWidget::Stop(int kind)
{
    if (!m_session || !m_handle)
        return;
    stopDownload();
    if (kind < kEvFinished)
        return;
    if (kind == kEvFinished && m_total != m_current) {
        Download();
        return;
    }
    m_current = 0;
    m_total = 0;
    SetWidgetEnable(true);
    if (kind == kEvFinished) {
        message(m_currentFile, true, 2);
        emit doneRequest(ResultAccepted, nullptr);
        return;
    }
    if (kind == kEvStorageFailure && !m_notWrittenFile.isEmpty())
        // Read once the writer closed the file (stopDownload waits for it):
        // how far it got is what it holds, however late the close came.
        message(kvcutrec::downloadNotWritten(m_notWrittenFile, m_currentFrom, m_currentTo, m_notWrittenFull,
                                             &repairRecFile::readSpan));
    else if (kFailureText.contains(kind))
        message(LoadStringFromID(kFailureText.value(kind)));
    m_notWrittenFile.clear();
}

void KvEventDownloadWidget::notWritten()
{
    if (!m_transferring)
        return;
    dropToken(m_convertToken);
    m_convertToken = nullptr;
    // The disk is read before the end frees what the file held back; a
    // split download is told by its last file.
    m_notWrittenFile = kvcutrec::currentFileOf(m_currentFile);
    m_notWrittenFull = kvcutrec::diskFull(m_notWrittenFile);
    Stop(kEvStorageFailure);
}

void KvEventDownloadWidget::finishCurrent()
{
    // One finish per transfer: a progress of 100 and the closing empty
    // report both arrive for the same file.
    if (!m_transferring)
        return;
    dropToken(m_convertToken);
    m_convertToken = nullptr;
    ++m_done;
    m_progress->setValue(100);
    Stop(kEvFinished);
}

void KvEventDownloadWidget::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::FileTaskProgress) &&
        event->type() != QEvent::Type(kvevent::DownloadByFile))
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object();
    if (event->type() == QEvent::Type(kvevent::FileTaskProgress)) {
        if (!m_convertToken || e->user != m_convertToken)
            return; // a report of a conversion that has ended
        const int progress = o.value(QStringLiteral("progress")).toInt();
        // A copy whose target took no more frames ended there, short.
        if (!o.isEmpty() && progress < 0)
            notWritten();
        else if (o.isEmpty() || progress >= 100)
            finishCurrent();
        else
            m_progress->setValue(progress);
        RefreshTitle();
        return;
    }
    if (o.isEmpty() || !o.contains(QStringLiteral("status")) || !m_transferring)
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("download percent")) {
        m_progress->setValue(o.value(QStringLiteral("percent")).toInt());
    } else if (status == QLatin1String("download close") || status == QLatin1String("file net end")) {
        finishCurrent();
        RefreshTitle();
    } else if (status == QLatin1String("storage record file err")) {
        notWritten();
    } else if (status == QLatin1String(KV_STATUS_DOWNLOAD_REFUSED)) {
        if (!m_refusalTold)
            message(LoadStringFromID(kEvMsgRefusedAskedAgain));
        m_refusalTold = true;
    } else {
        for (const Failure &f : kFailures)
            if (status == QLatin1String(f.status))
                return Stop(f.kind);
    }
}

void KvEventDownloadWidget::ExitBackup()
{
    stopDownload();
    SetWidgetEnable(true);
}

void KvEventDownloadWidget::SetWidgetEnable(bool enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_btnOk_2, m_comboxfilepath, m_RFradio, m_AVIradio, m_MP4radio})
        w->setEnabled(enable);
}
