// The playback window's smart-search selector and hits, record tags, and
// the workstation recordings it shows after their repair. The repair worker
// gets copies of the window's list and answers with repaired copies; an
// answer for a list the window has since dropped is ignored.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvTagWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Controlbar.h"
#include "Widget_Playback_Video.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvLocalRecordBars.h"
#include "kvPlaybackCommon.h"
#include "kvPlaybackWindowRules.h"
#include "repairRecFile.h"
#include "widget_playback_SmartRect.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace kvpbv_smart {

constexpr int kSmartMessageMs = 3000;
constexpr int kSmartReleaseTickMs = 500;
constexpr int kMsgNoRecordFiles = 1271;
constexpr int kMsgNotPlaying = 1272;
constexpr int kTagTitle = 1679;
constexpr int kTagMessageType = 139;
constexpr int kTagTimeoutSec = 20;
const char *const kTagPath = "/API/Playback/Tag/Set";
const char *const kQuickTagName = "Tag";

// Devices of the two other makers keep their own file times.
bool skipsRepair(const DeviceIteminfo *d) { return d && (d->m_factoryType == 1 || d->m_factoryType == 2); }

} // namespace kvpbv_smart
using namespace kvpbv_smart;

struct Widget_Playback_Video::SmartFollowState {
    kvpbwin::SmartFollow follow;
};

struct Widget_Playback_Video::LocalFilesState {
    QList<KvLocalRecordFileInfo> files;
    QList<bool> playable;
    QPointer<repairRecFile> repair;
    // Bumped whenever the list is replaced or dropped.
    quint64 generation = 0;
};

// ---- smart search ----

void Widget_Playback_Video::setSmartSearchEnable(bool on)
{
    m_bSmartSearch = on;
    if (!on || m_smartRect)
        return;
    m_smartRect = new widget_playback_SmartRect(this);
    m_smartRect->hide();
    connect(m_smartRect, &widget_playback_SmartRect::systree, this, [this] { setSelected(true); });
    connect(m_smartRect, &widget_playback_SmartRect::SendSearchVideoSig, this,
            [this](kvChannelData *channel) { emit searhRequest(channel, this, true); });
    m_smartTimer = new QTimer(this);
    m_smartTimer->setInterval(kSmartReleaseTickMs);
    connect(m_smartTimer, &QTimer::timeout, this, [this] {
        // A drag that left the picture ends by itself.
        const QPoint at = m_video->mapFromGlobal(QCursor::pos());
        if (!m_video->rect().contains(at) && m_smartRect && m_smartRect->isVisible()) {
            m_smartTimer->stop();
            m_smartRect->mouseRelease();
        }
    });
}

bool Widget_Playback_Video::isCanOperateSmartSearch()
{
    if (!m_timeCtrl || m_timeCtrl->GetWndRecFileNum(m_wndIndex) == 0) {
        Msg()->setMsg(LoadStringFromID(kMsgNoRecordFiles), false, 0, false, kSmartMessageMs, true);
        return false;
    }
    if (!m_playHandle) {
        Msg()->setMsg(LoadStringFromID(kMsgNotPlaying), false, 0, false, kSmartMessageMs, true);
        return false;
    }
    return true;
}

const quint32 *Widget_Playback_Video::getSmartRegion() const { return m_smartRect ? m_smartRect->region() : nullptr; }

void Widget_Playback_Video::updateSmartWndRect(int what)
{
    if (what == 1 && m_smartRect)
        m_smartRect->clearRect();
}

void Widget_Playback_Video::fitSmartOverlay()
{
    if (!m_smartRect)
        return;
    m_smartRect->setFixedSize(m_video->size());
    m_smartRect->move(m_video->pos());
    m_smartRect->resize(m_video->size());
}

void Widget_Playback_Video::moveSmartWidget()
{
    if (m_bSmartSearch)
        fitSmartOverlay();
}

void Widget_Playback_Video::moveEvent(QMoveEvent *event)
{
    fitSmartOverlay();
    QFrame::moveEvent(event);
}

void Widget_Playback_Video::updateSmartWndState()
{
    if (m_playHandle && m_bSmartSearch)
        stop();
}

void Widget_Playback_Video::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_bSmartSearch)
        QTimer::singleShot(0, this, &Widget_Playback_Video::moveSmartWidget);
    QMutexLocker lock(&m_drawLock);
    m_drawViewSize = m_video->size();
}

bool Widget_Playback_Video::reviseSmartRecordPlay(QDateTime &now, QDateTime &jump)
{
    if (!m_timeCtrl)
        return false;
    if (!m_smartFollow)
        m_smartFollow = new SmartFollowState;
    QList<kvpbwin::SmartHit> hits;
    if (const QList<_recfile_info_t> *files = m_timeCtrl->getAllRecFiles(m_wndIndex)) {
        for (const _recfile_info_t &f : *files)
            hits.append({kvpbwin::constructRecordFileTime(f.detail.begin),
                         kvpbwin::constructRecordFileTime(f.detail.end)});
    }
    return kvpbwin::reviseSmartRecordPlay(m_smartFollow->follow, hits, now, jump);
}

void Widget_Playback_Video::resetSmartFollow()
{
    if (m_smartFollow)
        m_smartFollow->follow.reset();
}

void Widget_Playback_Video::clearTime()
{
    m_localFileIndex = 0;
    m_restoreTime = QTime();
    if (m_smartFollow)
        m_smartFollow->follow.reset();
}

// Called when the window's session starts or ends.
void Widget_Playback_Video::toolsSessionChanged(bool started)
{
    installDrawing(started);
    if (m_smartFollow)
        m_smartFollow->follow.reset();
    if (!m_smartRect)
        return;
    if (started && m_bSmartSearch && m_bRemote) {
        moveSmartWidget();
        m_smartRect->show();
        m_smartRect->raise();
        emit SmartPlaySig(true);
        m_smartRect->RefreshSize();
    } else if (!started) {
        m_smartTimer->stop();
        m_smartRect->hide();
    }
}

void Widget_Playback_Video::deleteToolsState()
{
    delete m_smartFollow;
    m_smartFollow = nullptr;
    delete m_local;
    m_local = nullptr;
}

// ---- record tags ----

void Widget_Playback_Video::AddTagPlayRecord(bool quick)
{
    DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
    if (!d)
        return;
    QDateTime when = QDateTime::fromString(m_beginTime, QLatin1String(kvpb::kDateTimeFormat));
    if (m_timeCtrl)
        when.setTime(m_timeCtrl->getCurPlayTime(m_wndIndex));
    const QString channelName = d->getBoardChName(int(m_channel->getNO()));
    QString name = QLatin1String(kQuickTagName);
    if (!quick) {
        auto *content = new KvTagWidget;
        content->SetInitChnNameTime(channelName,
                                    KvDateTime::display(when, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE)), name);
        Dialog_Base dialog(content, LoadStringFromID(kTagTitle), this);
        dialog.activateWindow();
        dialog.raise();
        emit AddTagSig();
        QPointer<KvTagWidget> guard(content);
        if (kvwidgets::runDialog(&dialog) != ResultConfirmed || !guard)
            return;
        name = guard->getTagName();
    }
    if (d->m_httpObj)
        d->m_httpObj->postAPI(QLatin1String(kTagPath), kvpbwin::tagRequest(channelName, name, when), kTagMessageType,
                              kTagTimeoutSec);
}

void Widget_Playback_Video::setControlbar(Widget_Playback_Controlbar *bar) { m_ctrlBar = bar; }

void Widget_Playback_Video::hideTitleBar()
{
    if (QWidget *row = m_title->parentWidget())
        row->hide();
}

void Widget_Playback_Video::removetagbtn()
{
    if (m_ctrlBar)
        m_ctrlBar->removetagbtn();
}

void Widget_Playback_Video::controlBarEnter(bool over, int height)
{
    Q_UNUSED(height)
    m_barOver = over;
}

// ---- workstation recordings ----

void Widget_Playback_Video::setLocalFiles(const QList<KvLocalRecordFileInfo> &files)
{
    if (!m_local)
        m_local = new LocalFilesState;
    ++m_local->generation;
    m_local->files = files;
    m_local->playable = QList<bool>();
    for (int i = 0; i < files.size(); ++i)
        m_local->playable.append(true);
}

QList<KvLocalRecordFileInfo> Widget_Playback_Video::shownLocalFiles() const
{
    return m_local ? m_local->files : QList<KvLocalRecordFileInfo>();
}

QList<KvLocalRecordFileInfo *> Widget_Playback_Video::localFileRecords()
{
    QList<KvLocalRecordFileInfo *> out;
    if (m_local)
        for (KvLocalRecordFileInfo &f : m_local->files)
            out << &f;
    return out;
}

QList<bool> Widget_Playback_Video::localPlayable() const
{
    return m_local ? m_local->playable : QList<bool>();
}

void Widget_Playback_Video::dropLocalFiles()
{
    if (!m_local)
        return;
    ++m_local->generation;
    m_local->files.clear();
    m_local->playable.clear();
}

void Widget_Playback_Video::resetTimeCtrlBarRespone()
{
    if (!m_local || m_local->files.isEmpty()) {
        if (m_channel)
            emit repairFileFinish();
        return;
    }
    if (skipsRepair(m_channel ? m_channel->getDevice() : nullptr)) {
        repairToUISlot();
        return;
    }
    kvlocalbars::orderByStart(m_local->files);
    if (!m_local->repair) {
        m_local->repair = new repairRecFile(this);
        connect(m_local->repair.data(), &repairRecFile::spanRepaired, this,
                [this](const QList<KvLocalRecordFileInfo> &rows) {
                    if (!m_local || m_local->repair.isNull())
                        return;
                    const quint64 expected = m_local->repair->property("generation").toULongLong();
                    if (expected != m_local->generation)
                        return; // the window dropped that list meanwhile
                    m_local->files = rows;
                    repairToUISlot();
                });
    }
    m_local->repair->setProperty("generation", m_local->generation);
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    // The worker reads its own copy of the list.
    m_local->repair->repairFile(m_local->files, QDateTime::fromString(m_beginTime, format),
                                QDateTime::fromString(m_endTime, format));
}

void Widget_Playback_Video::repairToUISlot()
{
    m_repairedCount = 0;
    m_bTimeShifted = false;
    if (!m_local) {
        emit repairFileFinish();
        return;
    }
    const KvAppSettings *s = KvAppSettings::instance();
    const kvlocalbars::Result r =
        kvlocalbars::arrange(m_local->files, m_local->playable, !m_bRemote, s && s->isMirad);
    m_bTimeShifted = r.timeShifted;
    if (r.dayExceeded) {
        m_bDayExceeded = true;
        emit exceedDay();
    }
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    for (const kvlocalbars::Bar &bar : r.bars) {
        if (!m_timeCtrl)
            break;
        _recfile_info_t file;
        file.detail.begin = Model_ServiceLocator::getDateTime(KvDateTime::toString(bar.begin, format));
        file.detail.end = Model_ServiceLocator::getDateTime(KvDateTime::toString(bar.end, format));
        file.detail.type = bar.look.type;
        file.beginText = KvDateTime::toString(bar.begin, format);
        file.endText = KvDateTime::toString(bar.end, format);
        file.fillColor = bar.look.colour;
        const unsigned int noExtended[4] = {0, 0, 0, 0};
        m_timeCtrl->AddWndRecTime(m_wndIndex, file, bar.look.type, noExtended, nullptr);
        ++m_repairedCount;
    }
    emit repairFileFinish();
    // Shown workstation recordings make the window's control bar and menu
    // work on it, as a search that found recordings does.
    m_ctrlBarAllowed = m_repairedCount > 0;
}
