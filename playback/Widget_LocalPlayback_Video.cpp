/*
 * Plays the recorded files of one window on the local playback page and keeps its title, time line
 * and control bar in step with the player. Records are sorted and repaired, then put on the time
 * line by repairToUISlot, and play sends them to the player as one JSON request. The open handle
 * m_hPlay gates the playback calls; the player answers through a draw callback and through
 * LocalPlayStatus events handled in customEvent. Ending a play goes through stop, which shuts the
 * extras while the handle is still open and then resets the state in clearData. Windows share the
 * current selection through m_pIndex.
 */
#include "Widget_LocalPlayback_Video.h"

#include "kvLocalPlaybackLook.h"


#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvSessionWait.h"
#include "Model_MsgHelper.h"
#include "Widget_LocalPlayback_Controlbar.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "devBase.h"
#include "kvVendorDispatch.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"
#include "kvPlaySecond.h"
#include "repairRecFile.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <json/json.h>

namespace {

constexpr int kLvTitleMs = 1000;
constexpr int kLvTimeBuffer = 64;
constexpr int kLvTextWindow = 310;
constexpr int kLvTextDecoderFailed = 1117;
constexpr int kLvTextSingleTolva = 1705;
constexpr int kLvMessageMs = 3000;
constexpr int kLvResetCode = 2;
const char *const kLvNoTime = "0000-00-00 00:00:00";
const char *const kLvTimeFormat = "yyyy-MM-dd hh:mm:ss";

// One speed step: shown is the label set by setSpeedOrder, cycleShown the label set by
// setSpeedOrderEx when stepping with slower or faster, and operation the word sent to the player.
// The two normal entries have an empty cycleShown.
struct LvSpeed {
    const char *shown;
    const char *cycleShown;
    const char *operation;
};
// Index = speed step; step 5 is normal play.
constexpr LvSpeed kLvSpeeds[] = {{"1x", "", "normal"},
                                 {"1/16", ">>1/16", "16 times slower"},
                                 {"1/8", ">>1/8", "8 times slower"},
                                 {"1/4", ">>1/4", "4 times slower"},
                                 {"1/2", ">>1/2", "2 times slower"},
                                 {"1x", "", "normal"},
                                 {"2x", ">>2x", "2 times faster"},
                                 {"4x", ">>4x", "4 times faster"},
                                 {"8x", ">>8x", "8 times faster"},
                                 {"16x", ">>16x", "16 times faster"}};
// The slow cycle starts here and runs down to step 1 (1/2x to 1/16x); the fast cycle starts at 6
// and runs up to 9 (2x to 16x).
constexpr int kLvFirstSlow = 4;
constexpr int kLvFirstFast = 6;

// Builds the one-line request for setLocalPlayMode: compact JSON closed by a newline, the same
// ending that play gives its request.
QByteArray lvModeRequest(const QString &operation)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("operation type"), operation}}).toJson(QJsonDocument::Compact) +
           '\n';
}

// The draw report of the player, for a window whose play is still open.
void lvDrawCallback(void *info, void *user)
{
    // user is the window pointer given to the player in play. It goes through the lookup instead
    // of being cast directly, because a report can arrive for a window whose play has ended.
    kvWithLiveLocalPlay(user, [info](QObject *receiver) {
        auto *window = qobject_cast<Widget_LocalPlayback_Video *>(receiver);
        if (!window)
            return;
        window->drawZoomOverlay();
        // The byte is copied into the signal here, so info need not outlive the callback. If the
        // callback runs in another thread, the connection made in the constructor queues the call
        // to the window's own thread.
        if (info)
            emit window->sendlocalplaymsgsig(*static_cast<unsigned char *>(info));
    });
}

QTime lvTimePart(const QString &text)
{
    return QDateTime::fromString(text, QLatin1String(kLvTimeFormat)).time();
}

} // namespace

const char *const Widget_LocalPlayback_Video::kWindowMime = "plaback-video-drag";

Widget_LocalPlayback_Video::Widget_LocalPlayback_Video(QWidget *parent, KvLocalIndexObject *index)
    : QFrame(parent), m_pIndex(index)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_LocalPlayback_Video"));
    resize(463, 338);
    setWindowTitle(QStringLiteral("Frame"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(1, 1, 1, 1);
    auto *titlebar = new QWidget(this);
    titlebar->setObjectName(QStringLiteral("titlebar"));
    titlebar->setMinimumSize(0, 20);
    titlebar->setMaximumSize(16777215, 20);
    auto *horizontalLayout = new QHBoxLayout(titlebar);
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(1, 1, 1, 1);
    m_labWindow = new QLabel(QStringLiteral("Window01"), titlebar);
    m_labWindow->setObjectName(QStringLiteral("window"));
    m_labDateTime = new QLabel(QLatin1String(kLvNoTime), titlebar);
    m_labDateTime->setObjectName(QStringLiteral("datetime"));
    m_labSpeed = new QLabel(titlebar);
    // Shares its object name with the time label, so a style rule for that name applies to both;
    // looking a label up by this name is ambiguous.
    m_labSpeed->setObjectName(QStringLiteral("datetime"));
    horizontalLayout->addWidget(m_labWindow);
    horizontalLayout->addItem(new QSpacerItem(137, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(m_labDateTime);
    horizontalLayout->addItem(new QSpacerItem(135, 15, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(m_labSpeed);
    verticalLayout->addWidget(titlebar);
    setAcceptDrops(true);

    m_pTitleTimer = new QTimer(this);
    m_pTitleTimer->setInterval(kLvTitleMs);
    m_pVideo = new Widget_Video(this);
    m_pVideo->setObjectName(QStringLiteral("video"));
    m_pVideo->installEventFilter(this);
    m_labSpeed->hide();
    // Begin and end are equal, an empty interval, until setSearchTimeInterval supplies the
    // searched one.
    m_dtSearchBegin = m_dtSearchEnd = QDateTime::currentDateTime();
    m_pRepair = new repairRecFile(this);
    m_strFrameKind = QStringLiteral("normal frame");
    // Created without a parent, so Qt does not delete it with this window; the destructor has to.
    m_pControlBar = new Widget_LocalPlayback_Controlbar;
    m_pControlBar->hideControlbar(true);
    m_pControlBar->setCurVideoWidget(this);
    verticalLayout->addWidget(m_pVideo, 1);
    selected(false);

    connect(m_pTitleTimer, &QTimer::timeout, this, &Widget_LocalPlayback_Video::SetTitelTime);
    connect(m_pRepair, &repairRecFile::spanRepaired, this, &Widget_LocalPlayback_Video::onSpanRepaired);
    connect(m_pRepair, &repairRecFile::sendRepairFishToUI, this, &Widget_LocalPlayback_Video::repairToUISlot);
    // With UniqueConnection alone the connection type stays automatic: a signal emitted from a
    // player thread is delivered later in the window's thread, when the play may already be over.
    // recvlocalplaymsgsig therefore checks the handle again.
    connect(this, &Widget_LocalPlayback_Video::sendlocalplaymsgsig, this,
            &Widget_LocalPlayback_Video::recvlocalplaymsgsig, Qt::UniqueConnection);
}

Widget_LocalPlayback_Video::~Widget_LocalPlayback_Video()
{
    delete m_pControlBar;
    // The player holds this window as its receiver and user pointer, so the play is closed before
    // the rest of the object goes away. The handle is cleared before publishZoom is called, as in
    // clearData.
    if (m_hPlay) {
        devBase::stopLocalPlay(m_nFactoryType, m_hPlay);
        m_hPlay = nullptr;
        publishZoom();
    }
    m_pRepair->stopRepairFile();
    // The index outlives this window's selection, and setSelected in another window dereferences
    // m_pCurWnd, so a dangling pointer must not stay there.
    if (m_pIndex && m_pIndex->m_pCurWnd == this)
        m_pIndex->m_pCurWnd = nullptr;
    // A normal window owns its record entries. A fisheye panel borrows the list handed to
    // setFisheyeModeRecInfo, and deleting the entries here would free them twice.
    if (!m_bFisheyePanel)
        qDeleteAll(m_lstRecFiles);
    m_lstRecFiles.clear();
}

void Widget_LocalPlayback_Video::setWndIndex(int i)
{
    m_nWndIndex = i;
    m_labWindow->setText(QStringLiteral("%1 %2").arg(LoadStringFromID(kLvTextWindow)).arg(i + 1));
}

// Without a device, the earlier m_nFactoryType is kept. A device set before stays connected;
// stopLocalPlayBackStream sorts out its signals by comparing device ids.
void Widget_LocalPlayback_Video::setCurChannel(kvChannelData *channel)
{
    m_pChannel = channel;
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (!device)
        return;
    m_nFactoryType = device->getfactoryType();
    connect(device, &DeviceIteminfo::DevLogout, this, &Widget_LocalPlayback_Video::stopLocalPlayBackStream,
            Qt::UniqueConnection);
}

void Widget_LocalPlayback_Video::setSearchTimeInterval(const QDateTime &begin, const QDateTime &end)
{
    m_dtSearchBegin = begin;
    m_dtSearchEnd = end;
}

// Empties the window for a new search: time line row, channel and record list. It does not end a
// running play, and the entries are deleted unless they are borrowed by a fisheye panel.
void Widget_LocalPlayback_Video::resetRecordFileLs()
{
    m_nRecFileCount = 0;
    m_bDragSearch = false;
    m_bHasRecords = false;
    if (m_pTimeCtrl)
        m_pTimeCtrl->ClearWndRecFile(m_nWndIndex);
    m_pChannel = nullptr;
    if (!m_bFisheyePanel)
        qDeleteAll(m_lstRecFiles);
    m_lstRecFiles.clear();
}

// A fisheye panel counts as selected at all times, since it takes no part in the shared selection
// of m_pIndex.
bool Widget_LocalPlayback_Video::isSelectWnd() const
{
    if (m_bFisheyePanel)
        return true;
    return m_pIndex && m_pIndex->m_pCurWnd == this;
}

// Prepares the found records for the time line. An empty list with a channel reports completion at
// once; types 1 and 2 go straight to repairToUISlot; the rest are sorted and handed to the
// repairer, whose signals lead to onSpanRepaired and repairToUISlot.
void Widget_LocalPlayback_Video::resetTimeCtrlBarRespone()
{
    if (m_lstRecFiles.isEmpty()) {
        if (m_pChannel)
            emit repairFileFinish();
        return;
    }
    // The two other makers' files carry their own times.
    if (m_nFactoryType == 1 || m_nFactoryType == 2) {
        repairToUISlot();
        return;
    }
    // Sorts by the saved start when there is one. A file with saveStartTime 10:00 and start 10:05
    // is thus placed at 10:00, before a file that has only a start of 10:02. The stable sort keeps
    // equal keys in their found order.
    const auto key = [](const KvLocalRecordFileInfo *f) { return f->saveStartTime.isValid() ? f->saveStartTime : f->start; };
    std::stable_sort(m_lstRecFiles.begin(), m_lstRecFiles.end(),
                     [&](const KvLocalRecordFileInfo *a, const KvLocalRecordFileInfo *b) { return key(a) < key(b); });
    // The repairer gets values, not the window's pointers, because resetRecordFileLs may delete
    // the entries while a repair is under way.
    QList<KvLocalRecordFileInfo> copies;
    for (const KvLocalRecordFileInfo *f : qAsConst(m_lstRecFiles))
        copies.append(*f);
    m_pRepair->repairFile(copies, m_dtSearchBegin, m_dtSearchEnd);
}

void Widget_LocalPlayback_Video::onSpanRepaired(const QList<KvLocalRecordFileInfo> &rows)
{
    // The repair works on copies in list order; a list changed meanwhile
    // (a new search) keeps its own entries.
    if (rows.size() != m_lstRecFiles.size())
        return;
    // A new list can have the same length, so each path is compared as well. Entries are
    // overwritten in place, which keeps the pointers in m_lstRecFiles valid.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].path == m_lstRecFiles[i]->path)
            *m_lstRecFiles[i] = rows[i];
}

// Turns a record into a time line entry by mapping its recordType to a type value and a colour.
// For example, 8 gives 0x10000 and purple, 46 and 47 share one result, and an unlisted type keeps
// the 0x80 and blue set at the top. Both times must be valid, which repairToUISlot checks first.
_recfile_info_t Widget_LocalPlayback_Video::timeLineRecord(const KvLocalRecordFileInfo &file, bool mirad)
{
    _recfile_info_t r;
    int bits = 0x80;
    QColor colour(0, 180, 255);
    switch (file.recordType) {
    case -1:
        bits = 1;
        colour = QColor(0, 128, 0);
        break;
    case 0:
        bits = 4;
        colour = QColor(255, 255, 0);
        break;
    case 1:
        bits = 8;
        colour = mirad ? QColor(255, 0, 0) : QColor(255, 55, 55);
        break;
    case 8:
        bits = 0x10000;
        colour = QColor(158, 51, 255);
        break;
    case 40:
        bits = 0x40000;
        colour = QColor(122, 201, 67);
        break;
    case 46:
    case 47:
        bits = 3;
        colour = QColor(252, 105, 137);
        break;
    default:
        break;
    }
    r.recordType = bits;
    r.detail.type = quint32(bits);
    r.fillColor = colour;
    // Parts are narrowed to the time line's small integer fields; milliseconds are dropped, so
    // spans have whole-second ends.
    const auto toDateTime = [](const QDateTime &t) {
        return DateTime{quint16(t.date().year()), quint8(t.date().month()), quint8(t.date().day()),
                        quint8(t.time().hour()), quint8(t.time().minute()), quint8(t.time().second())};
    };
    r.detail.begin = toDateTime(file.start);
    r.detail.end = toDateTime(file.end);
    return r;
}

// Counts the playable records, draws them in this window's row and announces the result. Clearing
// hasTimes on an invalid entry also matters later, because play skips entries without it. With
// three files of which one has no valid end, two are drawn and counted.
void Widget_LocalPlayback_Video::repairToUISlot()
{
    m_nRecFileCount = 0;
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool mirad = settings && settings->isMirad;
    for (KvLocalRecordFileInfo *f : qAsConst(m_lstRecFiles)) {
        if (!f->hasTimes)
            continue;
        // A file without two valid times has no span and is not played.
        if (!f->start.isValid() || !f->end.isValid()) {
            f->hasTimes = false;
            continue;
        }
        ++m_nRecFileCount;
        if (m_pTimeCtrl)
            m_pTimeCtrl->AddWndRecTime(m_nWndIndex, timeLineRecord(*f, mirad));
    }
    // The count is final before this signal goes out, but m_bHasRecords is updated only after it.
    emit repairFileFinish();
    m_bHasRecords = m_nRecFileCount > 0;
    if (m_bDragSearch && m_nRecFileCount > 0)
        emit doDragSearchPlay(m_nWndIndex);
}

// Opens a play of the window's timed records. It does nothing while a play is open or when no
// record has times, and a refused start leaves the window's state as it was; callers can tell by
// m_hPlay.
void Widget_LocalPlayback_Video::play(bool sync)
{
    if (m_hPlay)
        return;
    // Times are unsigned 64-bit numbers: written exactly, never as doubles.
    Json::Value files(Json::arrayValue);
    for (const KvLocalRecordFileInfo *f : qAsConst(m_lstRecFiles)) {
        if (!f->hasTimes)
            continue;
        Json::Value file;
        file["path"] = f->path.toStdString();
        file["begin time"] = Json::UInt64(FileSearch::changeQDateTimeToQuint64(f->start));
        file["end time"] = Json::UInt64(FileSearch::changeQDateTimeToQuint64(f->end));
        files.append(file);
    }
    if (files.empty())
        return;
    Json::Value root;
    root["file list"] = files;
    root["sync play"] = sync;
    root["strategy"] = kvlocalpb::playStrategy();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    // params.json points into this array, so it must stay alive until startLocalPlay has returned.
    const QByteArray request = QByteArray::fromStdString(Json::writeString(writer, root)) + '\n';
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    // winId makes Qt create a native window for the video widget if it has none yet; the player
    // draws into that handle.
    params.window = reinterpret_cast<void *>(m_pVideo->winId());
    params.drawCallback = reinterpret_cast<void *>(&lvDrawCallback);
    params.statusCallback = &devBase::sysCallback;
    kv_error_code error = 0;
    void *handle = devBase::startLocalPlay(m_nFactoryType, kvevent::LocalPlayStatus, params, error);
    if (!handle)
        return;
    m_hPlay = handle;
    publishZoom();
    m_bPaused = false;
    if (m_pChannel)
        kvchlog::write(kvchlog::Operation::StartLocalPlayback, m_pChannel);
    m_pTitleTimer->start();
    m_bPlaying = true;
    // The play state is 2 for normal play, 1 after a pause, single frame or stepped speed, and 0
    // once clearData has run.
    m_nPlayState = 2;
    // While the player draws, the client must not paint over its window.
    m_pVideo->RenderImageBySdk(true);
    m_labSpeed->show();
    if (m_pTimeCtrl)
        m_pTimeCtrl->ShowPointer(m_nWndIndex, true, m_bSync);
}

// Reacts to one code from the draw callback and asks the player to reset. The handle is tested
// because the signal may be delivered after stop.
void Widget_LocalPlayback_Video::recvlocalplaymsgsig(unsigned char code)
{
    if (!m_hPlay || code != kLvResetCode)
        return;
    const int r = devBase::localplayreset(m_nFactoryType, m_hPlay, nullptr);
    qInfo() << "Widget_LocalPlayback_Video resetres:" << r;
}

void Widget_LocalPlayback_Video::showMessage(const QString &text, bool success, int kind) const
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, success, kind, false, kLvMessageMs, true);
}

// Handles the player's status reports, JSON texts with a status field. Anything that does not
// parse to a filled object goes to the base class untouched.
void Widget_LocalPlayback_Video::customEvent(QEvent *event)
{
    if (event->type() == QEvent::Type(kvevent::LocalPlayStatus)) {
        auto *e = static_cast<QDevDataEvent *>(event);
        // The length is passed along, so the data needs no terminating zero; null data becomes an
        // empty text and then an empty object.
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "", e->data ? e->length : 0)).object();
        if (o.isEmpty())
            return QFrame::customEvent(event);
        const QString status = o.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("file play end")) {
            // Stops first, so receivers of curWndPlayFileEnd find the window idle and can start
            // another play at once.
            stop();
            emit curWndPlayFileEnd();
        } else if (status == QLatin1String("file play next")) {
            devBase::nextLocalFilePlay(m_nFactoryType, m_hPlay);
        } else if (status == QLatin1String("file write failed")) {
            clipWriteFailed();
        } else if (status == QLatin1String("normal frame") || status == QLatin1String("fisheye frame")) {
            // Only a fisheye panel follows the frame kind. The signal is sent for a change from
            // normal to fisheye; the change back just updates m_strFrameKind, so the next fisheye
            // frame signals again.
            if (m_bFisheyePanel && status != m_strFrameKind) {
                if (status == QLatin1String("fisheye frame") && m_strFrameKind == QLatin1String("normal frame"))
                    emit fisheyeModeFrameChanged();
                m_strFrameKind = status;
            }
        } else if (status == QLatin1String("create decoder failed")) {
            showMessage(LoadStringFromID(kLvTextDecoderFailed), false, 0);
            stop();
            emit curWndPlayFileEnd();
            if (DeviceIteminfo::getVendor(m_nFactoryType) == 0)
                qt_clear_resources_shortage(VendorType(0));
        }
    }
    QFrame::customEvent(event);
}

// Runs on the title timer and from pause. An invalid second leaves the last title standing. The
// string kept in m_strCurTime is also what changeVideoPlayTime takes its date from. In synchronous
// play the window does not move the pointer itself.
void Widget_LocalPlayback_Video::SetTitelTime()
{
    if (!m_hPlay)
        return;
    const QDateTime shown = kvpb::localPlaySecond(m_nFactoryType, m_hPlay);
    if (!shown.isValid())
        return;
    m_strCurTime = KvDateTime::toString(shown, QLatin1String(kLvTimeFormat));
    m_labDateTime->setText(m_strCurTime);
    if (!m_bSync && m_pTimeCtrl) {
        const QTime t = lvTimePart(m_strCurTime);
        m_pTimeCtrl->SetPointerPos(m_nWndIndex, t.hour(), t.minute(), t.second(), false);
    }
}

QString Widget_LocalPlayback_Video::titleTime() const { return m_labDateTime->text(); }

QString Widget_LocalPlayback_Video::speedText() const { return m_labSpeed->text(); }

bool Widget_LocalPlayback_Video::isVaildSeekTime(const QTime &t) const
{
    if (m_strLastSeek.isEmpty())
        return true;
    return qAbs(lvTimePart(m_strLastSeek).msecsTo(t)) >= 2;
}

// Seeks to a time of day within the date now shown: with 10:00:00 in the title and t at 14:30:00,
// the player gets the same date with 14:30:00. No seek is possible before the first title update,
// as m_strCurTime is still empty. The target is remembered only if the player accepts it.
void Widget_LocalPlayback_Video::changeVideoPlayTime(const QTime &t)
{
    if (!m_bPlaying || m_strCurTime.isEmpty() || !m_pTimeCtrl || !m_pTimeCtrl->IsValidTime(m_nWndIndex, t) ||
        !isVaildSeekTime(t))
        return;
    const QDateTime current = QDateTime::fromString(m_strCurTime, QLatin1String(kLvTimeFormat));
    const QString text = KvDateTime::toString(QDateTime(current.date(), t), QLatin1String(kLvTimeFormat));
    if (devBase::switchLocalPlayTime(m_nFactoryType, m_hPlay, text.toUtf8().constData()) == 0)
        m_strLastSeek = text;
}

QDateTime Widget_LocalPlayback_Video::getDevLocalTime() const
{
    char buffer[kLvTimeBuffer] = {};
    // When the player gives no time, the workstation's clock is used instead.
    if (devBase::getLocalCurTime(m_nFactoryType, m_hPlay, buffer, kLvTimeBuffer) != 0)
        return QDateTime::currentDateTime();
    // qstrnlen stops at the buffer size, so a text that fills all 64 bytes without a terminator is
    // not read past its end.
    return QDateTime::fromString(QString::fromLatin1(buffer, int(qstrnlen(buffer, kLvTimeBuffer))),
                                 QLatin1String(kLvTimeFormat));
}

int Widget_LocalPlayback_Video::sendMode(const QString &operation)
{
    return devBase::setLocalPlayMode(m_nFactoryType, m_hPlay, lvModeRequest(operation).constData());
}

// Sends the speed in m_nSpeed; a step outside 1 to 9 counts as normal. If the player refuses, the
// label is emptied and the negative result tells setVideoSpeed to roll back.
int Widget_LocalPlayback_Video::setSpeedOrder()
{
    if (!m_hPlay)
        return -1;
    const LvSpeed &s = kLvSpeeds[m_nSpeed >= 1 && m_nSpeed <= 9 ? m_nSpeed : kNormalSpeed];
    const int r = sendMode(QLatin1String(s.operation));
    m_labSpeed->setText(r < 0 ? QString() : QLatin1String(s.shown));
    return r;
}

void Widget_LocalPlayback_Video::setVideoSpeed(unsigned char step)
{
    if (!m_bPlaying || step < 1 || step > 9)
        return;
    const int old = m_nSpeed;
    // Set before the call because setSpeedOrder reads the member; the old step returns if the
    // order fails. Step 7, for example, sends "4 times faster" and shows 4x.
    m_nSpeed = step;
    const int r = setSpeedOrder();
    if (r < 0)
        m_nSpeed = old;
    else
        m_bSingleFrame = false;
}

// Sends the step already chosen by slower or faster. The range check rejects a step that belongs
// to the other direction or to normal play, and label and state change only when the player
// answers 0.
int Widget_LocalPlayback_Video::setSpeedOrderEx(bool faster)
{
    const int step = faster ? m_nFastStep : m_nSlowStep;
    if ((faster && (step < kLvFirstFast || step > 9)) || (!faster && (step < 1 || step > kLvFirstSlow)))
        return -1;
    const int r = sendMode(QLatin1String(kLvSpeeds[step].operation));
    if (r == 0) {
        m_labSpeed->setText(QLatin1String(kLvSpeeds[step].cycleShown));
        m_nPlayState = 1;
    }
    return r;
}

// Moves one step down the slow cycle: from normal (5) to 4, 3, 2, 1 and round to 4 again, that is
// 1/2x to 1/16x. After a single frame or a requested restart the cycle begins at 4.
int Widget_LocalPlayback_Video::slower()
{
    if (!m_bPlaying || !m_pChannel)
        return -1;
    const int previous = m_nSlowStep;
    const bool wasSingle = m_bSingleFrame;
    if (m_bSingleFrame || m_bSpeedRestart) {
        m_bSingleFrame = false;
        m_bSpeedRestart = false;
        m_nSlowStep = kLvFirstSlow;
    } else {
        m_nSlowStep = m_nSlowStep < 2 ? kLvFirstSlow : m_nSlowStep - 1;
    }
    const int r = setSpeedOrderEx(false);
    // A refused order takes the step back. After a single frame it returns to normal, so the next
    // press starts the cycle at 1/2x.
    if (r < 0)
        m_nSlowStep = wasSingle ? kNormalSpeed : previous;
    return r;
}

// Mirror of slower on its own counter: 6, 7, 8, 9 and round to 6 again, 2x to 16x.
int Widget_LocalPlayback_Video::faster()
{
    if (!m_bPlaying || !m_pChannel)
        return -1;
    const int previous = m_nFastStep;
    const bool wasSingle = m_bSingleFrame;
    if (m_bSingleFrame || m_bSpeedRestart) {
        m_bSingleFrame = false;
        m_bSpeedRestart = false;
        m_nFastStep = kLvFirstFast;
    } else {
        m_nFastStep = m_nFastStep > 8 ? kLvFirstFast : m_nFastStep + 1;
    }
    const int r = setSpeedOrderEx(true);
    if (r < 0)
        m_nFastStep = wasSingle ? kNormalSpeed : previous;
    return r;
}

int Widget_LocalPlayback_Video::normalPlay()
{
    if (!m_bPlaying)
        return -1;
    const int r = sendMode(QStringLiteral("normal"));
    if (r == 0) {
        m_bPaused = false;
        m_nPlayState = 2;
        m_labSpeed->clear();
    }
    return r;
}

// op is sent to the player as it stands: "normal" resumes, any other accepted operation counts as
// holding the picture.
void Widget_LocalPlayback_Video::pause(const QString &op)
{
    if (!m_bPlaying || sendMode(op) != 0)
        return;
    if (op == QLatin1String("normal")) {
        m_bPaused = false;
    } else {
        m_bPaused = true;
        m_nPlayState = 1;
        // The held picture's second at once, not at the title timer's next tick.
        SetTitelTime();
    }
}

void Widget_LocalPlayback_Video::single()
{
    if (!m_hPlay || sendMode(QStringLiteral("single frame")) != 0)
        return;
    const KvAppSettings *settings = KvAppSettings::instance();
    m_labSpeed->setText(settings && settings->isTolva ? LoadStringFromID(kLvTextSingleTolva) : QStringLiteral(">>>"));
    m_nPlayState = 1;
    // slower and faster read this flag to restart their cycles.
    if (isSelectWnd())
        m_bSingleFrame = true;
}

// m_bSoundOn and the signal follow only after the player has accepted, so they reflect its real
// state. Without a channel or an open play the request is dropped.
void Widget_LocalPlayback_Video::setSoundOn(bool on)
{
    if (!m_pChannel || !m_hPlay)
        return;
    if (devBase::setLocalPlaySound(m_nFactoryType, m_hPlay, on) != 0)
        return;
    m_bSoundOn = on;
    emit updateVideoSound(on);
}

void Widget_LocalPlayback_Video::openSound() { setSoundOn(true); }

void Widget_LocalPlayback_Video::closeSound() { setSoundOn(false); }

int Widget_LocalPlayback_Video::setVolume(int v)
{
    if (!m_pChannel || !m_hPlay)
        return 0;
    return devBase::setLocalVolume(m_nFactoryType, m_hPlay, v);
}

// Ends sound, recording and zoom before a play is closed. It must run while m_hPlay is still set:
// closeSound, for one, does nothing without it and would leave m_bSoundOn true.
void Widget_LocalPlayback_Video::stopOpert()
{
    m_pTitleTimer->stop();
    if (m_bSoundOn && m_pChannel)
        closeSound();
    if (m_bRecording)
        record();
    if (m_bZoom)
        zoom();
}

// The order matters: extras off, play closed, stop logged, state reset. A second call returns at
// once because clearData has nulled the handle.
void Widget_LocalPlayback_Video::stop()
{
    if (!m_hPlay)
        return;
    stopOpert();
    devBase::stopLocalPlay(m_nFactoryType, m_hPlay);
    if (m_pChannel)
        kvchlog::write(kvchlog::Operation::StopLocalPlayback, m_pChannel);
    clearData();
}

// Returns the window to its idle look and state after the play is closed. Emptying m_strLastSeek
// lets the next play accept any first seek. Only the selected window reports the reset speed.
void Widget_LocalPlayback_Video::clearData()
{
    m_hPlay = nullptr;
    m_bZoom = false;
    publishZoom();
    m_bPlaying = false;
    m_bPaused = false;
    m_bFisheyeMouse = false;
    m_nSpeed = m_nSlowStep = m_nFastStep = kNormalSpeed;
    m_nPlayState = 0;
    m_pVideo->RenderImageBySdk(false);
    m_labSpeed->clear();
    m_labSpeed->hide();
    m_labDateTime->setText(QLatin1String(kLvNoTime));
    m_strCurTime.clear();
    m_strLastSeek.clear();
    if (m_pTimeCtrl)
        m_pTimeCtrl->ShowPointer(m_nWndIndex, false, m_bSync);
    if (isSelectWnd())
        emit updateVideoSpeed(quint8(m_nSpeed));
}

// Ends the play when the window's device logs out. A channel of -1 means the whole device;
// otherwise the number must match, so a logout of channel 3 leaves a window on channel 2 alone.
void Widget_LocalPlayback_Video::stopLocalPlayBackStream(quint64 deviceId, qint32 channel)
{
    DeviceIteminfo *device = m_pChannel ? m_pChannel->getDevice() : nullptr;
    if (!device || device->deviceId() != deviceId || (channel != -1 && quint64(channel) != m_pChannel->getNO()))
        return;
    // The workstation's files need no device session: one replaced by a new
    // one (an edit of the device, a new login after the device ended the
    // session) leaves the window playing as it was.
    if (KvSessionWait::newSessionFollows(device, channel))
        return;
    stop();
    if (m_pTimeCtrl) {
        m_bHasRecords = false;
        m_pTimeCtrl->ClearWndRecFile(m_nWndIndex);
    }
}

// Moves the selection here: the previous window loses its orange border and its sound. Selecting
// the current window again returns early and emits nothing.
void Widget_LocalPlayback_Video::setSelected(bool on)
{
    if (m_bFisheyePanel || !m_pIndex || m_pIndex->m_pCurWnd == this)
        return;
    if (Widget_LocalPlayback_Video *previous = m_pIndex->m_pCurWnd) {
        previous->selected(false);
        if (previous->m_bSoundOn)
            previous->closeSound();
    }
    if (on) {
        selected(true);
        // Set before the signals, so a receiver asking isSelectWnd gets the new answer.
        m_pIndex->m_pCurWnd = this;
        emit curIndexChanged(m_nWndIndex);
        emit updateVideoSpeed(quint8(m_nSpeed));
    } else {
        m_pIndex->m_pCurWnd = nullptr;
    }
}

// Changes the border only; the shared index is setSelected's task. The style rule matches by
// object name, so renaming the window would lose the border.
void Widget_LocalPlayback_Video::selected(bool on)
{
    setStyleSheet(on ? QStringLiteral("QFrame#Widget_LocalPlayback_Video{border:1px solid rgb(255,153,0);}")
                     : QStringLiteral("QFrame#Widget_LocalPlayback_Video{border:1px solid rgb(0,0,0);}"));
}

void Widget_LocalPlayback_Video::controlBarEnter(bool shown, int height)
{
    m_nBarHeight = height;
    m_bBarShown = shown;
}

void Widget_LocalPlayback_Video::setSyncPlaySpeed(const QString &text)
{
    if (m_bPlaying)
        m_labSpeed->setText(text);
}

void Widget_LocalPlayback_Video::openFisheyeMode()
{
    m_bRestorePending = true;
    // Read before stop, because clearData overwrites the title with zeros.
    m_strRestoreTime = m_labDateTime->text();
    stop();
}

// Starts this window as a fisheye panel on another owner's records. The entries are borrowed, so
// hasTimes cleared in repairToUISlot is seen by the owner too. The pending flag is needed because
// restorePlay returns without it.
void Widget_LocalPlayback_Video::setFisheyeModeRecInfo(const QList<KvLocalRecordFileInfo *> &files)
{
    if (m_lstRecFiles != files)
        m_lstRecFiles = files;
    m_bFisheyePanel = true;
    repairToUISlot();
    m_bRestorePending = true;
    restorePlay();
}

// Resumes once per request: the flag is cleared first, so a repeated call does nothing. The seek
// goes directly to the player, as changeVideoPlayTime would refuse it until the title has its
// first time.
void Widget_LocalPlayback_Video::restorePlay()
{
    if (!m_bRestorePending)
        return;
    m_bRestorePending = false;
    play(false);
    if (m_bSavedSound)
        openSound();
    if (m_hPlay && !m_strRestoreTime.isEmpty())
        devBase::switchLocalPlayTime(m_nFactoryType, m_hPlay, m_strRestoreTime.toUtf8().constData());
}

int Widget_LocalPlayback_Video::setFisheyeModeRsp(kvFISHEYE_COMB_TYPE_E mode)
{
    return devBase::setLocalFisheyeMode(m_nFactoryType, m_hPlay, mode);
}

// Watches the video widget's events without consuming them. Zoom takes precedence over fisheye
// mouse handling when both are on, and a double click is announced as well as passed on.
bool Widget_LocalPlayback_Video::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pVideo) {
        if (event->type() == QEvent::MouseButtonDblClick)
            emit mouseDoubleClickSignal();
        if (m_bZoom)
            zoomEvent(event);
        else if (m_bFisheyeMouse)
            fisheyeEvent(event);
    }
    return QFrame::eventFilter(watched, event);
}

void Widget_LocalPlayback_Video::mousePressEvent(QMouseEvent *event)
{
    setSelected(true);
    if (event->button() == Qt::LeftButton)
        m_ptDragStart = event->localPos().toPoint();
    QFrame::mousePressEvent(event);
}

void Widget_LocalPlayback_Video::enterEvent(QEvent *event)
{
    // The bar is placed over this window first, then shown only if there are records and a play is
    // running.
    m_pControlBar->locateControlBar(this);
    m_pControlBar->hideControlbar(m_lstRecFiles.isEmpty() || !m_bPlaying);
    QFrame::enterEvent(event);
}

void Widget_LocalPlayback_Video::leaveEvent(QEvent *event)
{
    m_pControlBar->hideControlbar(true);
    QFrame::leaveEvent(event);
}
